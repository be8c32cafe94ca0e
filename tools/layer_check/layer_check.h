#pragma once
// The layer check: reads the layer map the build writes (each target, the folders it owns, the targets it
// links) and every #include "..." of the source tree, and lists the includes that point up or sideways: into
// a folder whose target the including file's target does not link, directly or through another.
//
// A file belongs to the target owning its folder, or the nearest folder above it that a target owns. Files
// no target owns are not checked, and only test and benchmark targets (folders under tests/ or bench/) may
// include them: that is where header-only test fixtures live.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace layer_check {

struct LayerMap {
  std::map<std::string, std::vector<std::string>> folders;  ///< target -> folders it owns
  std::map<std::string, std::vector<std::string>> links;    ///< target -> targets of ours it links
};

/// Parses the map (target TAB folders;... TAB links;...), '#' lines are comments; nullopt with `error` set on
/// a malformed line.
[[nodiscard]] std::optional<LayerMap> parseMap(const std::string& text, std::string& error);

struct Violation {
  std::string file;  ///< relative to the source tree
  int line = 0;
  std::string included;  ///< as written
  std::string why;
  friend bool operator<(const Violation& a, const Violation& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  }
};

struct Report {
  std::size_t files = 0;
  std::size_t includes = 0;
  std::vector<Violation> violations;  ///< sorted by file and line
};

/// Checks every C++ file below `root` (build folders, hidden folders and node_modules left out).
[[nodiscard]] Report check(const std::filesystem::path& root, const LayerMap& map);

}  // namespace layer_check
