#include "program/marblesort/replay_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

std::optional<ParsedReplay> readReplay(const std::string& file, std::string& error) {
  // A folder opens as a stream that reads as nothing: it would pass for an empty replay.
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    error = "marblesort: --replay " + file + ": is a folder, not a replay file";
    return std::nullopt;
  }
  std::ifstream in(file);
  if (!in) {
    error = "marblesort: cannot read " + file;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = "marblesort: cannot read " + file;
    return std::nullopt;
  }
  ParsedReplay replay = parseReplay(text.str(), file);
  if (!replay.error.empty()) {
    error = replay.error;
    return std::nullopt;
  }
  return replay;
}
