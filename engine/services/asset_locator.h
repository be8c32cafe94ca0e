#pragma once
// AssetLocator finds the folder holding the game's sounds, images and fonts, and turns an asset file
// name into a path inside it. With --assets DIR only DIR is searched; otherwise "assets" next to the
// executable, one and two levels up, <exe>/../share/marblesort/assets (an install moved elsewhere), the
// source tree's assets when the executable lies in the build tree it was built in (the build writes both
// folders in; an installed copy lies outside it and never looks there), then the installed share folder.
// The locator owns its copies of these paths; whoever parses the command line creates it and installs a
// non-owning pointer in eng::services().
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AssetLocator {
 public:
  /// Where this build was made: its binary folder and the source tree's assets folder.
  struct BuildTree {
    std::string binaryDir;
    std::string sourceAssets;
  };

  /// Searches `explicitDir` alone when it is non-empty, else the folders around this executable
  /// (executableDir()) and then installDir().
  explicit AssetLocator(std::string explicitDir = {});
  /// As above with the executable's folder, the installed folder and the build tree given (tests, tools);
  /// an empty `executableDir` skips the folders found from it, an empty `installDir` skips that one, an
  /// empty build tree is none.
  AssetLocator(std::string explicitDir, std::string executableDir, std::string installDir, BuildTree buildTree = {});

  /// The folders findRoot() would try, in order, lexically normalised and without a trailing '/'.
  [[nodiscard]] std::vector<std::string> candidates() const;
  /// Picks the first candidate that is a directory holding the regular file `marker` (any existing
  /// directory when `marker` is empty), remembers it as root() and returns it; nullopt when none does.
  std::optional<std::string> findRoot(std::string_view marker);
  /// The folder chosen by the last findRoot(), nullopt before it or when it failed.
  [[nodiscard]] const std::optional<std::string>& root() const { return root_; }
  /// The folders the last findRoot() tried, in order, up to and including the chosen one.
  [[nodiscard]] const std::vector<std::string>& searched() const { return searched_; }
  /// root() + "/" + name. Names are plain relative file names (spaces and parentheses are fine, as is
  /// a sub-folder); empty when there is no root or the name is empty, absolute or has a ".." part.
  [[nodiscard]] std::string path(std::string_view name) const;

  /// The folder of the running executable (from /proc/self/exe), empty when it cannot be read.
  [[nodiscard]] static std::string executableDir();
  /// The installed assets folder this build was configured with, e.g. /usr/local/share/marblesort/assets.
  [[nodiscard]] static std::string installDir();
  /// The build tree this build was configured in (empty where the build gave none).
  [[nodiscard]] static BuildTree buildTree();

 private:
  [[nodiscard]] bool executableInBuildTree() const;

  std::string explicitDir_;
  std::string executableDir_;
  std::string installDir_;
  BuildTree buildTree_;
  std::optional<std::string> root_;
  std::vector<std::string> searched_;
};

}  // namespace eng
