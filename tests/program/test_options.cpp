#include <gtest/gtest.h>

#include "program/options.h"

TEST(Options, EveryOptionParses) {
  const auto p = parseOptions({"--headless", "--store", "/tmp/s", "--assets", "/a", "--seed", "42", "--ads", "instant",
                               "--replay", "r", "--record", "w", "--until", "2.5", "--dump", "-", "--size", "300x400",
                               "--level", "17"});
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

TEST(Options, BadOptionsAreRefusedWithAReason) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"}, {"--seed", "x"}, {"--ads", "maybe"}, {"--size", "100"}, {"--size", "0x0"},
      {"--until", "-1"}, {"--level"}, {"--store"},
  };
  for (const auto& args : bad) {
    const auto p = parseOptions(args);
    EXPECT_FALSE(p.options) << args[0];
    EXPECT_FALSE(p.error.empty());
  }
}
