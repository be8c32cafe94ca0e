/*
 * Makes the pieces popups share; only the content layer is attached here, while backdrops and
 * buttons are left to the caller.
 */
#include "shell/popup_parts.h"

#include "shell/design_scale.h"

namespace popup_parts {

Backdrop makeBackdrop(std::uint8_t opacity) {
  Backdrop b;
  b.item = eng::MenuItemImage::create(kBackdropImage, kBackdropImage);
  // A 768 × 1024 window gives h = v = 1, so the scale is (2, 2).
  b.item->setScale(2.f * scale::h(), 2.f * scale::v());
  b.item->setOpacity(opacity);
  b.menu = eng::Menu::create({b.item});
  const eng::Size w = scale::win();
  b.menu->setPosition(w.width / 2, w.height / 2);
  return b;
}

eng::Layer* addContentLayer(eng::Layer* popup) {
  eng::Layer* content = eng::Layer::create();
  popup->addChild(content, 2);
  return content;
}

eng::MenuItemImage* imageButton(const std::string& image, eng::MenuItem::Callback action) {
  return eng::MenuItemImage::create(image, image, std::move(action));
}

// Changing one state alone would bring back the old picture on press or release.
void setBothImages(eng::MenuItemImage* item, const std::string& image) {
  item->setNormalImage(image);
  item->setSelectedImage(image);
}

}  // namespace popup_parts
