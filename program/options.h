#pragma once
// The program's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  bool help = false;
};

struct ParsedOptions {
  std::optional<ProgramOptions> options;  // empty on error
  std::string error;
};

[[nodiscard]] ParsedOptions parseOptions(const std::vector<std::string>& args);
[[nodiscard]] std::string usageText();
