/*
 * Builds an ordered list of folders without duplicates, keeps the first one that passes the marker
 * test as the root, and joins asset names to that root. findRoot() has to run before path(), which
 * answers an empty string while there is no root. Filesystem errors during the search count as
 * "not here" and do not throw.
 */
#include "engine/services/asset_locator.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifndef MARBLESORT_INSTALL_DATADIR
#define MARBLESORT_INSTALL_DATADIR "/usr/local/share/marblesort/assets"
#endif
#ifndef MARBLESORT_BUILD_BINARY_DIR
#define MARBLESORT_BUILD_BINARY_DIR ""
#endif
#ifndef MARBLESORT_BUILD_SOURCE_ASSETS
#define MARBLESORT_BUILD_SOURCE_ASSETS ""
#endif

namespace eng {
namespace fs = std::filesystem;

namespace {
std::string normalised(const fs::path& p) {
  // Purely textual, so the folder need not exist. Dropping the trailing '/' lets "x/assets/" and
  // "x/assets" compare equal in candidates(); a lone "/" is kept.
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Names come from game code, never from a player, but refusing a way out of the folder costs nothing.
bool isPlainRelativeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  // Whole parts are compared, so "a/../b" is refused while "a..b" passes. With <=, a name ending
  // in '/' gets one last empty part, and start then moves past the end.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}
}  // namespace

AssetLocator::AssetLocator(std::string explicitDir)
    : AssetLocator(std::move(explicitDir), executableDir(), installDir(), buildTree()) {}

AssetLocator::AssetLocator(std::string explicitDir, std::string executableDir, std::string installDir,
                           BuildTree buildTree)
    : explicitDir_(std::move(explicitDir)),
      executableDir_(std::move(executableDir)),
      installDir_(std::move(installDir)),
      buildTree_(std::move(buildTree)) {}

bool AssetLocator::executableInBuildTree() const {
  if (executableDir_.empty() || buildTree_.binaryDir.empty() || buildTree_.sourceAssets.empty()) return false;
  std::error_code ec;
  const fs::path tree = fs::weakly_canonical(buildTree_.binaryDir, ec);
  if (ec) return false;
  const fs::path exe = fs::weakly_canonical(executableDir_, ec);
  if (ec) return false;
  // Compared part by part after symlinks are resolved: for the tree /w/build, /w/build/bin gives
  // "bin" (inside), while /w/build2 gives "../build2" (outside), which a plain prefix test would
  // accept.
  const fs::path rel = exe.lexically_relative(tree);
  return !rel.empty() && *rel.begin() != "..";
}

std::vector<std::string> AssetLocator::candidates() const {
  if (!explicitDir_.empty()) return {normalised(explicitDir_)};
  std::vector<std::string> out;
  const auto add = [&](const fs::path& p) {
    std::string s = normalised(p);
    // The earliest position wins: for /usr/local/bin the share folder below equals the default
    // installed folder and is tried once.
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(std::move(s));
  };
  if (!executableDir_.empty()) {
    const fs::path exe(executableDir_);
    // For /opt/g/bin these are /opt/g/bin/assets, /opt/g/assets, /opt/assets and
    // /opt/g/share/marblesort/assets.
    add(exe / "assets");
    add(exe / ".." / "assets");
    add(exe / ".." / ".." / "assets");
    // An install moved to another prefix keeps its layout: bin/ beside share/marblesort/assets.
    add(exe / ".." / "share" / "marblesort" / "assets");
  }
  // A program still in its build tree, wherever that lies, uses the assets of the tree it was built from.
  if (executableInBuildTree()) add(buildTree_.sourceAssets);
  if (!installDir_.empty()) add(installDir_);
  return out;
}

std::optional<std::string> AssetLocator::findRoot(std::string_view marker) {
  // Cleared first, so a failed search does not leave an earlier root in use.
  root_.reset();
  searched_.clear();
  for (std::string& dir : candidates()) {
    // Copied here because dir is moved from when it becomes the root.
    searched_.push_back(dir);
    std::error_code ec;
    const bool found = marker.empty() ? fs::is_directory(dir, ec) : fs::is_regular_file(fs::path(dir) / marker, ec);
    if (found) {
      root_ = std::move(dir);
      break;
    }
  }
  return root_;
}

std::string AssetLocator::path(std::string_view name) const {
  if (!root_ || !isPlainRelativeName(name)) return {};
  std::string out = *root_;
  // Only a root of "/" already ends in a slash.
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string AssetLocator::executableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // An empty result makes candidates() skip the folders around the executable.
  if (ec) return {};
  return exe.parent_path().string();
}

std::string AssetLocator::installDir() { return MARBLESORT_INSTALL_DATADIR; }

AssetLocator::BuildTree AssetLocator::buildTree() {
  return {MARBLESORT_BUILD_BINARY_DIR, MARBLESORT_BUILD_SOURCE_ASSETS};
}

}  // namespace eng
