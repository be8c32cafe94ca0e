/*
 * Implements the activation of a menu item and the two-image item built on it. Pressing only flips
 * the flag behind isSelected(); displayedImage() reads it at each draw, so no texture is swapped
 * or reloaded. Both textures come from the cache by name, and the normal one alone sets the
 * content size.
 */
#include "engine/nodes/menu_item.h"

#include <algorithm>

#include "engine/nodes/image_draw.h"
#include "engine/nodes/texture_cache.h"

namespace eng {

MenuItem::MenuItem() { setAnchorPoint({0.5f, 0.5f}); }

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  // The callback may remove this item (or its whole screen) or replace the callback itself: keep both
  // alive until it returns.
  RefPtr<MenuItem> keep(this);
  Callback cb = callback_;
  cb(this);
}

MenuItemImage::MenuItemImage(const std::string& normalImage, const std::string& selectedImage, Callback callback) {
  setCallback(std::move(callback));
  setNormalImage(normalImage);
  setSelectedImage(selectedImage);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     Callback callback) {
  return createAutoreleased<MenuItemImage>(normalImage, selectedImage, std::move(callback));
}

void MenuItemImage::setNormalImage(const std::string& imageName) {
  normal_ = TextureCache::getInstance().get(imageName);
  setContentSize({static_cast<float>(normal_->width()), static_cast<float>(normal_->height())});
}

void MenuItemImage::setSelectedImage(const std::string& imageName) {
  selectedTex_ = TextureCache::getInstance().get(imageName);
  // The content size ignores this image, but drawBounds() depends on it, so the change has to be
  // reported here.
  drawBoundsChanged();
}

Texture* MenuItemImage::displayedImage() const {
  return isSelected() && !selectedTex_->empty() ? selectedTex_.get() : normal_.get();
}

// Covers both images, so a press or release never alters the bounds: 80 x 40 and 90 x 36 give 90 x
// 40.
Rect MenuItemImage::drawBounds() const {
  return {0, 0, static_cast<float>(std::max(normal_->width(), selectedTex_->width())),
          static_cast<float>(std::max(normal_->height(), selectedTex_->height()))};
}

void MenuItemImage::draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) {
  const Texture* t = displayedImage();
  // Each image at its own size from the item's lower-left corner.
  drawImage(r, *t, toWorld, {static_cast<float>(t->width()), static_cast<float>(t->height())}, getColor(), opacity);
}

}  // namespace eng
