#pragma once
// Pieces the three popups share: the window-sized content layer that holds what they show, the dim
// backdrop (a menu item with no action, so it swallows every touch that would reach the screen beneath)
// and image buttons whose normal and pressed states show the same file.
#include <cstdint>
#include <string>

#include "engine/core/layer.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/menu_item.h"

namespace popup_parts {

inline constexpr const char* kFont = "MONTSERRAT-SEMIBOLD.TTF";
inline constexpr const char* kBackdropImage = "BlackBG.png";

/// The dim backdrop and the menu that holds it.
struct Backdrop {
  eng::MenuItemImage* item = nullptr;
  eng::Menu* menu = nullptr;
};

/// A backdrop scaled (2h, 2v) at the given opacity, its menu placed at the window centre. Not added
/// anywhere: the caller decides whether it goes on the popup or its content layer.
Backdrop makeBackdrop(std::uint8_t opacity);

/// A window-sized plain layer added to `popup` at z-order 2; it scales about the window centre.
eng::Layer* addContentLayer(eng::Layer* popup);

/// A menu item showing `image` in both states, running `action` when tapped.
eng::MenuItemImage* imageButton(const std::string& image, eng::MenuItem::Callback action);

/// Sets both images of a menu item to `image`.
void setBothImages(eng::MenuItemImage* item, const std::string& image);

}  // namespace popup_parts
