/*
 * Routes asset reads through one installed function and counts the installations.
 */
#include "engine/core/asset_reader.h"

#include <fstream>
#include <sstream>

namespace eng {
namespace {
AssetReader& reader() {
  // Built on first use, so it is ready even for an installer that runs during static
  // initialisation.
  static AssetReader r;
  return r;
}
std::uint64_t& generation() {
  static std::uint64_t g = 0;
  return g;
}
}  // namespace

void setAssetReader(AssetReader r) {
  reader() = std::move(r);
  ++generation();
}

std::uint64_t assetReaderGeneration() { return generation(); }

std::optional<std::string> readAsset(const std::string& name) {
  if (!reader()) return std::nullopt;
  return reader()(name);
}

std::optional<std::string> readFileBytes(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  // An empty file sets failbit on s, yet str() still gives an empty string, not nullopt.
  s << in.rdbuf();
  return s.str();
}

}  // namespace eng
