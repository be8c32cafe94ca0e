/*
 * Checks parseOptions by handing it argument lists directly, without starting the program. A
 * result carries either the filled-in options or an error text, and the tests look at the side
 * they expect. Refusals are checked first by kind, then by exact message at and past the limits,
 * and the last test pins down which spellings of a number count.
 */
#include <gtest/gtest.h>

#include "program/options.h"

TEST(Options, EveryOptionParses) {
  const auto p = parseOptions({"--headless", "--store", "/tmp/s",   "--assets", "/a",       "--seed",  "42",
                               "--ads",      "instant", "--replay", "r",        "--record", "w",       "--until",
                               "2.5",        "--dump",  "-",        "--size",   "300x400",  "--level", "17"});
  // Stops the test here on a failed parse, since the next line dereferences the optional.
  ASSERT_TRUE(p.options) << p.error;
  const ProgramOptions& o = *p.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.storePath, "/tmp/s");
  EXPECT_EQ(*o.seed, 42u);
  EXPECT_EQ(o.ads, "instant");
  EXPECT_DOUBLE_EQ(*o.until, 2.5);
  EXPECT_EQ(o.width, 300);
  EXPECT_EQ(o.height, 400);
  EXPECT_EQ(*o.level, 17);
}

// Covers an unknown option, values that are malformed or not allowed, and two options with their
// value left out. Those last lists hold a single element, which is why the failure message prints
// args[0] alone.
TEST(Options, BadOptionsAreRefusedWithAReason) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},       {"--seed", "x"},   {"--ads", "maybe"}, {"--size", "100"},
      {"--size", "0x0"}, {"--until", "-1"}, {"--level"},        {"--store"},
  };
  for (const auto& args : bad) {
    const auto p = parseOptions(args);
    EXPECT_FALSE(p.options) << args[0];
    EXPECT_FALSE(p.error.empty());
  }
}

// Values past what the game or the renderer can hold are refused, each with a message naming the range.
TEST(Options, ValuesOutOfRangeAreRefusedNamingTheRange) {
  // The whole message is compared, so a number too big for a 32-bit int (99999999999) must give
  // the same text as one just past the limit (100001). The value nan needs its own case because it
  // compares false with both ends of a range. For sizes, one bad side is enough: 4097x768 is one
  // too wide, 576x15 one too low.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--level", "0"}, "--level takes a level number from 1 to 100000"},
      {{"--level", "-1"}, "--level takes a level number from 1 to 100000"},
      {{"--level", "100001"}, "--level takes a level number from 1 to 100000"},
      {{"--level", "2147483647"}, "--level takes a level number from 1 to 100000"},
      {{"--level", "99999999999"}, "--level takes a level number from 1 to 100000"},
      {{"--until", "inf"}, "--until needs a time in seconds, from 0 to 1e9"},
      {{"--until", "nan"}, "--until needs a time in seconds, from 0 to 1e9"},
      {{"--until", "1e10"}, "--until needs a time in seconds, from 0 to 1e9"},
      {{"--size", "16384x16384"}, "--size takes WxH with each side from 16 to 4096, e.g. 576x768"},
      {{"--size", "4097x768"}, "--size takes WxH with each side from 16 to 4096, e.g. 576x768"},
      {{"--size", "576x15"}, "--size takes WxH with each side from 16 to 4096, e.g. 576x768"},
  };
  for (const auto& c : cases) {
    const auto p = parseOptions(c.args);
    EXPECT_FALSE(p.options) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(p.error, c.reason) << c.args[0] << " " << c.args[1];
  }
}

// Both ends are inclusive. Levels 336 and 337 lie well inside the range and show that no lower
// limit cuts in there.
TEST(Options, TheEndsOfEachRangeAreAccepted) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--level", "1"},
                                                                {"--level", "336"},
                                                                {"--level", "337"},
                                                                {"--level", "100000"},
                                                                {"--until", "0"},
                                                                {"--until", "1e9"},
                                                                {"--size", "16x16"},
                                                                {"--size", "4096x4096"}}) {
    EXPECT_TRUE(parseOptions(args).options) << args[0] << " " << args[1];
  }
}

// An empty argument list is valid and leaves the level at Warning; --quiet moves it to Error and
// --verbose to Debug.
TEST(Options, QuietAndVerboseSetTheLogLevel) {
  EXPECT_EQ(parseOptions({}).options->logLevel, eng::LogLevel::Warning);
  EXPECT_EQ(parseOptions({"--quiet"}).options->logLevel, eng::LogLevel::Error);
  EXPECT_EQ(parseOptions({"--verbose"}).options->logLevel, eng::LogLevel::Debug);
}

// Numbers as the README writes them: decimal, with an optional fraction and exponent. Hex, padding and a
// sign before the number read as nothing.
TEST(Options, NumbersAreReadOnlyAsDecimals) {
  // Several of these, such as 0x10, +1, .5 and 1., are numbers to strtod, and their values would
  // be within range, so only the spelling can get them refused.
  for (const char* t : {"0x10", "0x1p4", " 1", "1 ", "+1", ".5", "1.", "1e", "1e+", "--1", "1,5", ""}) {
    const auto p = parseOptions({"--until", t});
    EXPECT_FALSE(p.options) << "'" << t << "'";
    EXPECT_EQ(p.error, "--until needs a time in seconds, from 0 to 1e9") << "'" << t << "'";
  }
  // In 16x0x10 the height would be 0x10, which read as hex is 16 and a legal side, so the size
  // must fail on its form and not on its range.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--seed", "0x10"},
                                                                                    {"--seed", " 1"},
                                                                                    {"--seed", "+1"},
                                                                                    {"--level", "0x10"},
                                                                                    {"--level", " 5"},
                                                                                    {"--size", " 16x16"},
                                                                                    {"--size", "16x0x10"}}) {
    EXPECT_FALSE(parseOptions(args).options) << args[0] << " '" << args[1] << "'";
  }
  // A sign is accepted inside the exponent, though not before the number: 2.5E-1 is 2.5 × 0.1 =
  // 0.25. Leading zeros change nothing, so 007 is 7.
  const struct {
    const char* text;
    double seconds;
  } good[] = {{"2", 2}, {"0.5", 0.5}, {"1e1", 10}, {"2.5E-1", 0.25}, {"1E+2", 100}, {"007", 7}};
  for (const auto& g : good) {
    const auto p = parseOptions({"--until", g.text});
    ASSERT_TRUE(p.options) << g.text << ": " << p.error;
    EXPECT_DOUBLE_EQ(*p.options->until, g.seconds) << g.text;
  }
}
