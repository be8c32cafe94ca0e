#pragma once
// TextureCache: one texture per asset name, shared by every node that shows that image, so a grid of 335
// level buttons loads its picture once. The cache holds one reference per texture until clear(); nodes
// hold their own. Textures come from the director's graphics device; when that device changes (a new
// backend, a test's fake) the cache empties itself first, so it never hands out another device's texture.
// With no device installed every texture is empty (0 × 0) and nothing is cached.
#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/core/ref.h"
#include "engine/core/renderer.h"

namespace eng {

class TextureCache {
 public:
  /// The process-wide cache (never destroyed, so no texture is released after its backend at exit).
  [[nodiscard]] static TextureCache& getInstance();
  /// A shared empty (0 × 0) texture, for nodes that have no image.
  [[nodiscard]] static RefPtr<Texture> emptyTexture();

  /// The texture for an asset name, loaded on first use; never null. An empty name gives the empty
  /// texture without asking the device; a missing file gives the device's empty texture (cached, so the
  /// device logs it once).
  [[nodiscard]] RefPtr<Texture> get(const std::string& name);
  /// True when the name has been loaded through the current device.
  [[nodiscard]] bool contains(const std::string& name) const { return textures_.count(name) != 0; }
  /// Number of cached textures.
  [[nodiscard]] std::size_t size() const { return textures_.size(); }
  /// Drops every cached texture (tests, backend shutdown); nodes keep the ones they hold.
  void clear();

 private:
  TextureCache() = default;

  GraphicsDevice* device_ = nullptr;
  std::unordered_map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace eng
