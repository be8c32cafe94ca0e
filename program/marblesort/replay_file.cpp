#include "program/marblesort/replay_file.h"

#include <fstream>
#include <sstream>

std::optional<ParsedReplay> readReplay(const std::string& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "marblesort: cannot read " + file;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  ParsedReplay replay = parseReplay(text.str(), file);
  if (!replay.error.empty()) {
    error = replay.error;
    return std::nullopt;
  }
  return replay;
}
