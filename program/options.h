#pragma once
// The program's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"

struct ProgramOptions {
  bool headless = false;
  std::string storePath;
  std::string assetsDir;
  std::optional<std::uint64_t> seed;
  std::string ads = "sim";  // off | sim | instant
  std::string replayFile;
  std::string recordFile;
  std::optional<double> until;
  std::string dumpFile;
  int width = 576;
  int height = 768;
  bool sizeGiven = false;
  std::optional<int> level;
  // Warnings and errors unless asked: --quiet keeps errors only, --verbose everything (the game's own
  // fixed lines and the stand-ins' notes included).
  eng::LogLevel logLevel = eng::LogLevel::Warning;
  bool help = false;
  bool version = false;
};

/// The limits the options hold their values to.
namespace option_limits {
/// A window side: the off-screen frame of W x H takes 4·W·H bytes and a screenshot a few times that, so
/// 4096 (a 64 MB frame) is the most a run is given; the smallest keeps every control tappable.
inline constexpr int kMinSide = 16;
inline constexpr int kMaxSide = 4096;
/// --level: any level a player can come to. Past the level select screen's 335 the Next button goes on
/// without end (each such level a 15-tube random deal); no one plays a hundred thousand levels.
inline constexpr int kFirstLevel = 1;
inline constexpr int kLastLevel = 100000;
}  // namespace option_limits

struct ParsedOptions {
  std::optional<ProgramOptions> options;  // empty on error
  std::string error;
};

[[nodiscard]] ParsedOptions parseOptions(const std::vector<std::string>& args);
[[nodiscard]] std::string usageText();
