#include "engine/core/asset_reader.h"

namespace eng {
namespace {
AssetReader& reader() {
  static AssetReader r;
  return r;
}
}  // namespace

void setAssetReader(AssetReader r) { reader() = std::move(r); }

std::optional<std::string> readAsset(const std::string& name) {
  if (!reader()) return std::nullopt;
  return reader()(name);
}

}  // namespace eng
