#pragma once
// Menu items: the tappable children of a Menu. The menu decides which item a touch is on and calls
// selected() / unselected() while the finger moves and activate() on release; the item runs its callback.
// MenuItemImage shows its normal image, or its selected image while pressed; its content size is the
// normal image's size and its anchor the centre. Items hold references to their textures; the callback
// is owned by the item (keep no owning reference to the item inside it).
#include <functional>
#include <string>

#include "engine/core/node.h"
#include "engine/core/renderer.h"

namespace eng {

class MenuItem : public Node {
 public:
  /// Called with the item as sender when it is activated.
  using Callback = std::function<void(Ref* sender)>;

  [[nodiscard]] std::string className() const override { return "MenuItem"; }

  /// Replaces the callback; an empty one makes activation do nothing.
  void setCallback(Callback cb) { callback_ = std::move(cb); }
  /// Runs the callback once when the item is enabled. Safe if the callback removes the item or its menu.
  virtual void activate();
  /// The finger is on the item (it may draw pressed).
  virtual void selected() {
    selected_ = true;
    lookChanged();
  }
  /// The finger left the item, or the touch ended.
  virtual void unselected() {
    selected_ = false;
    lookChanged();
  }
  [[nodiscard]] bool isSelected() const { return selected_; }
  /// A disabled item is never hit and never activates.
  virtual void setEnabled(bool on) { enabled_ = on; }
  [[nodiscard]] bool isEnabled() const { return enabled_; }

 protected:
  MenuItem();

 private:
  Callback callback_;
  bool selected_ = false;
  bool enabled_ = true;
};

class MenuItemImage : public MenuItem {
 public:
  MenuItemImage(const std::string& normalImage, const std::string& selectedImage, Callback callback);
  /// An item (autoreleased) with a normal and a selected image; the callback may be empty.
  static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                               Callback callback = {});
  [[nodiscard]] std::string className() const override { return "MenuItemImage"; }

  /// Replaces the normal image by the named one (the content size follows it).
  void setNormalImage(const std::string& imageName);
  /// Replaces the image shown while pressed; an empty name shows the normal image instead.
  void setSelectedImage(const std::string& imageName);
  /// The normal image; never null (empty when missing).
  [[nodiscard]] Texture* normalImage() const { return normal_.get(); }
  /// The pressed image; never null (empty when missing).
  [[nodiscard]] Texture* selectedImage() const { return selectedTex_.get(); }
  /// What draws now: the selected image while pressed (when it has one), else the normal image.
  [[nodiscard]] Texture* displayedImage() const;

  void draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) override;
  /// Its images at their own sizes from the lower-left corner, whichever shows.
  [[nodiscard]] Rect drawBounds() const override;

 private:
  RefPtr<Texture> normal_;
  RefPtr<Texture> selectedTex_;
};

}  // namespace eng
