/*
 * Every image given to a sprite ends in the texture overload of setTexture, which swaps the
 * texture and resizes the node together.
 */
#include "engine/nodes/sprite.h"

#include "engine/nodes/image_draw.h"
#include "engine/nodes/texture_cache.h"

namespace eng {

Sprite::Sprite() : texture_(TextureCache::emptyTexture()) { setAnchorPoint({0.5f, 0.5f}); }

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& imageName) {
  Sprite* s = create();
  s->setTexture(imageName);
  return s;
}

Sprite* Sprite::createWithTexture(RefPtr<Texture> texture) {
  Sprite* s = create();
  s->setTexture(std::move(texture));
  return s;
}

void Sprite::setTexture(const std::string& imageName) { setTexture(TextureCache::getInstance().get(imageName)); }

void Sprite::setTexture(RefPtr<Texture> texture) {
  // Null becomes the shared empty texture, so the size reads below and draw() can dereference
  // texture_ unchecked.
  texture_ = texture ? std::move(texture) : TextureCache::emptyTexture();
  setContentSize({static_cast<float>(texture_->width()), static_cast<float>(texture_->height())});
}

void Sprite::draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) {
  // The size passed is the node's content size, so a setContentSize after setTexture reaches
  // drawImage.
  drawImage(r, *texture_, toWorld, getContentSize(), getColor(), opacity);
}

}  // namespace eng
