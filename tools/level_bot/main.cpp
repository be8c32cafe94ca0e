// level_bot: plays the game headless from a fresh store with the level bot, as a player would (menus by
// taps, tubes by taps with the solver's moves, Next on every popup, interstitials closed), and prints a line
// per level band and the totals. Exits 0 when every level of the range was won, 1 on a fault, 2 on bad
// options.
//
//   level_bot [--from N] [--to M] [--seed S] [--shots DIR]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "automation/level_bot.h"
#include "puzzle/level_bands.h"

namespace {

// The stream is the caller's choice: stdout when help was asked for, stderr after a bad option.
void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: level_bot [--from N] [--to M] [--seed S] [--shots DIR]\n"
               "  --from N     first level, chosen on the level select screen (1..335, default 1)\n"
               "  --to M       last level to win (from..336, default 336)\n"
               "  --seed S     seed of the random deals (default 1)\n"
               "  --shots DIR  save a screenshot of every won level just before Next (DIR/level-NNN.png)\n");
}

// Takes the whole text or nothing: "12" gives 12, while "12x" and "x" give nullopt because strtoll
// stops before the end. Empty text is turned away first, since it would also stop at the
// terminator and pass as 0.
std::optional<long long> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const std::string text(s);
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0') return std::nullopt;
  return v;
}

/// Levels 336 and up lie in no band; they are played on the last band's board.
std::string bandName(int level) {
  // A count of 0 means the level is in no band.
  const int tubes = bands::tubeCountForLevel(level);
  return tubes ? std::to_string(tubes) + " tubes" : "past the last band";
}

// Running totals of the line being gathered. levels == 0 marks it as empty, and first is set by
// the first level won.
struct Band {
  int first = 0, last = 0, levels = 0;
  long moves = 0;
  double game = 0;
  std::chrono::steady_clock::time_point wallStart;
};

}  // namespace

int main(int argc, char** argv) {
  bot::LevelBotOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    }
    // Past --help every option takes a value, so a known option standing last, such as a closing
    // "--seed", is reported as bad just like an unknown one.
    if (i + 1 >= argc || (a != "--from" && a != "--to" && a != "--seed" && a != "--shots")) {
      std::fprintf(stderr, "level_bot: bad option '%s'\n", argv[i]);
      usage(stderr);
      return 2;
    }
    // Steps i over the value, so the loop goes on with the next option; from here argv[i] is the
    // value and a the option.
    const std::string_view v = argv[++i];
    if (a == "--shots") {
      o.shotsDir = std::string(v);
      continue;
    }
    const auto n = number(v);
    if (!n || *n < 0) {
      std::fprintf(stderr, "level_bot: %s needs a number, not '%s'\n", std::string(a).c_str(), argv[i]);
      return 2;
    }
    if (a == "--from") o.from = static_cast<int>(*n);
    if (a == "--to") o.to = static_cast<int>(*n);
    if (a == "--seed") o.seed = static_cast<std::uint64_t>(*n);
  }
  // Checked after all options are read, so their order does not matter and the defaults are
  // covered too: "--from 10 --to 5" ends with status 2. The last level can end a run but not start
  // one.
  if (o.from < 1 || o.from > bot::kLastLevel - 1 || o.to < o.from || o.to > bot::kLastLevel) {
    std::fprintf(stderr, "level_bot: --from must be 1..%d and --to from..%d\n", bot::kLastLevel - 1, bot::kLastLevel);
    return 2;
  }
  // The folder is made before any level is played, so an unusable path ends the run at once with
  // status 2. One that already exists is no error.
  if (!o.shotsDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(o.shotsDir, ec);
    if (ec) {
      std::fprintf(stderr, "level_bot: cannot make %s: %s\n", o.shotsDir.c_str(), ec.message().c_str());
      return 2;
    }
  }

  std::printf("level_bot: levels %d to %d, seed %llu%s%s\n", o.from, o.to, static_cast<unsigned long long>(o.seed),
              o.shotsDir.empty() ? "" : ", screenshots in ", o.shotsDir.c_str());
  // Pushes the heading out before the long run, even when stdout is a pipe or a file; flush does
  // the same after each band.
  std::fflush(stdout);

  Band band;
  // Prints the band gathered so far, and nothing when it is empty, so the call after the run is
  // harmless even if no level was won.
  auto flush = [&band] {
    if (!band.levels) return;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - band.wallStart).count();
    std::printf("  levels %3d-%3d  %-18s %3d won  %6ld moves  %8.1f s game  %7.2f s wall\n", band.first, band.last,
                bandName(band.first).c_str(), band.levels, band.moves, band.game, wall);
    std::fflush(stdout);
  };
  band.wallStart = std::chrono::steady_clock::now();
  const bot::LevelBotResult r = bot::runLevelBot(o, [&](const bot::LevelRecord& rec) {
    // A level with another tube count than the band's first closes that band before it is counted
    // itself. The levels test keeps the first record from being compared with the empty band's
    // level 0.
    if (band.levels && bands::tubeCountForLevel(rec.level) != bands::tubeCountForLevel(band.first)) {
      flush();
      const auto now = std::chrono::steady_clock::now();
      // Clears the totals and also wallStart, which is why the clock is set again; otherwise the
      // next line would measure from the clock's epoch.
      band = Band{};
      band.wallStart = now;
    }
    if (!band.levels) band.first = rec.level;
    band.last = rec.level;
    ++band.levels;
    band.moves += rec.moves;
    band.game += rec.gameSeconds;
  });
  // The callback prints a band only when the next one begins, so the last band is still waiting
  // here.
  flush();

  const std::string shots = r.screenshots ? ", " + std::to_string(r.screenshots) + " screenshots" : "";
  std::printf(
      "total: %d levels won, %ld moves tapped, %d interstitials closed%s, %.1f s game time (%ld frames), "
      "%.2f s wall time; LevelOpen %d\n",
      r.levelsWon, r.movesTapped, r.interstitialsClosed, shots.c_str(), r.gameSeconds, r.frames, r.wallSeconds,
      r.levelOpen);
  // The totals are already out by now, so a run that ends in a fault still shows how far it came.
  if (!r.ok()) {
    std::fprintf(stderr, "level_bot: FAULT: %s\n", r.fault.c_str());
    return 1;
  }
  return 0;
}
