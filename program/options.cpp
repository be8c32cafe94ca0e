/*
 * Turns the argument list into a ProgramOptions and builds the help text. parseOptions walks the
 * arguments once, left to right, taking an option's value from the argument after it and checking
 * it on the spot; a number counts only if the whole text is one. The first bad argument ends the
 * walk with a message and no options, so a caller tests `options` before using it. Files, help and
 * version are only noted here for the caller to act on.
 */
#include "program/options.h"

#include <charconv>

#include "program/decimal_number.h"
#include "program/session_clock.h"

namespace {
// Both tests are needed: p == e refuses trailing text ("12x" stops at the x), while a number too
// big for T is read to its end and shows only in ec. from_chars skips no spaces and takes no plus
// sign, and for an unsigned T no minus either, so "--seed -1" is refused.
template <class T>
bool parseNumber(const std::string& s, T& out) {
  const char* b = s.data();
  const char* e = s.data() + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e;
}

// Both ends of the range are allowed, and `out` keeps its old value on failure.
bool parseSeconds(const std::string& s, double& out) {
  const std::optional<double> v = parseDecimal(s);
  if (!v || *v < 0 || *v > session_clock::kMaxSeconds) return false;
  out = *v;
  return true;
}
}  // namespace

// The ranges come from the constants parseOptions checks against, so a changed limit shows up here
// by itself: "16 to 4096" for a side, "1 to 100000" for a level.
std::string usageText() {
  using namespace option_limits;
  const std::string sides = std::to_string(kMinSide) + " to " + std::to_string(kMaxSide);
  const std::string levels = std::to_string(kFirstLevel) + " to " + std::to_string(kLastLevel);
  return "usage: marblesort [options]\n"
         "  --headless            no window: off-screen drawing, recorded audio\n"
         "  --store PATH          the save file (default: the user's data directory)\n"
         "  --assets DIR          where the assets are (default: beside the binary, then the installed folder)\n"
         "  --seed N              seed the random sources\n"
         "  --ads off|sim|instant simulated ad network: never loads / loads after a short delay / at once\n"
         "  --replay FILE         feed timed input from FILE; the run ends after its end line\n"
         "  --record FILE         write this run's input to FILE in the replay format\n"
         "  --until T             stop T seconds after launch\n"
         "  --dump FILE           at the end, write the game state as JSON (- for stdout)\n"
         "  --size WxH            window size in pixels, each side " +
         sides +
         " (default: 9:16, as tall as the\n"
         "                        desktop allows; headless 576x1024)\n"
         "  --level N             start on the play screen of level N, " +
         levels +
         " (the option saves nothing)\n"
         "  --quiet               log only errors (the default: warnings and errors)\n"
         "  --verbose             log everything, including debug lines\n"
         "  --version             print the version and exit\n"
         "  --help                this text\n";
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  using namespace option_limits;
  ProgramOptions o;
  auto fail = [](std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; };
  // No option ends the loop early: "--help --bogus" still fails on the second word. When an option
  // is repeated, or --quiet meets --verbose, the later one wins.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so the loop does not read it again as an option. The next argument
    // is taken whatever it looks like: "--store --headless" names a save file called "--headless".
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--quiet") {
      o.logLevel = eng::LogLevel::Error;
    } else if (a == "--verbose") {
      o.logLevel = eng::LogLevel::Debug;
    } else if (a == "--store") {
      if (!value(o.storePath) || o.storePath.empty()) return fail("--store needs a path");
    } else if (a == "--assets") {
      if (!value(o.assetsDir) || o.assetsDir.empty()) return fail("--assets needs a folder");
    } else if (a == "--seed") {
      std::uint64_t s = 0;
      if (!value(v) || !parseNumber(v, s)) return fail("--seed needs a whole number");
      o.seed = s;
    } else if (a == "--ads") {
      if (!value(o.ads) || (o.ads != "off" && o.ads != "sim" && o.ads != "instant"))
        return fail("--ads takes off, sim or instant");
    } else if (a == "--replay") {
      if (!value(o.replayFile) || o.replayFile.empty()) return fail("--replay needs a file");
    } else if (a == "--record") {
      if (!value(o.recordFile) || o.recordFile.empty()) return fail("--record needs a file");
    } else if (a == "--until") {
      double t = 0;
      if (!value(v) || !parseSeconds(v, t)) return fail("--until needs a time in seconds, from 0 to 1e9");
      o.until = t;
    } else if (a == "--dump") {
      if (!value(o.dumpFile) || o.dumpFile.empty()) return fail("--dump needs a file (or -)");
    } else if (a == "--size") {
      // A missing value and a missing x both give npos, which must be tested before x + 1 is used,
      // as that would wrap to 0. "576x768" splits at 3 into "576" and "768"; in "576x768x2" the
      // second part is "768x2", which parseNumber refuses.
      const auto x = (value(v) ? v.find('x') : std::string::npos);
      int w = 0, h = 0;
      if (x == std::string::npos || !parseNumber(v.substr(0, x), w) || !parseNumber(v.substr(x + 1), h) ||
          w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide)
        return fail("--size takes WxH with each side from " + std::to_string(kMinSide) + " to " +
                    std::to_string(kMaxSide) + ", e.g. 576x768");
      o.width = w;
      o.height = h;
      // Tells a given 576x768 from the defaults, which hold the same numbers.
      o.sizeGiven = true;
    } else if (a == "--level") {
      int n = 0;
      if (!value(v) || !parseNumber(v, n) || n < kFirstLevel || n > kLastLevel)
        return fail("--level takes a level number from 1 to " + std::to_string(kLastLevel));
      o.level = n;
    } else {
      // Stray words end here too. The page's --speed would as well, which is why web_main.cpp
      // takes it out of the arguments first.
      return fail("unknown option: " + a);
    }
  }
  return {o, {}};
}
