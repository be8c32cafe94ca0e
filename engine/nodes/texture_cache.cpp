#include "engine/nodes/texture_cache.h"

#include "engine/core/director.h"

namespace eng {

TextureCache& TextureCache::getInstance() {
  // Leaked on purpose: backends may be gone by the time static destructors run.
  static TextureCache* cache = new TextureCache();
  return *cache;
}

RefPtr<Texture> TextureCache::emptyTexture() {
  // The creator's reference is never dropped: shared by every image-less node for the life of the process.
  static Texture* empty = new Texture(0, 0, false);
  return RefPtr<Texture>(empty);
}

RefPtr<Texture> TextureCache::get(const std::string& name) {
  GraphicsDevice* device = Director::getInstance()->graphics();
  if (device != device_) {
    textures_.clear();
    device_ = device;
  }
  if (name.empty() || !device) return emptyTexture();
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  RefPtr<Texture> t = device->loadTexture(name);
  if (!t) t = emptyTexture();  // the device promises never null; don't trust a half-written backend
  textures_.emplace(name, t);
  return t;
}

void TextureCache::clear() {
  textures_.clear();
  device_ = nullptr;
}

}  // namespace eng
