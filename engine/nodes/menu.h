#pragma once
// Menu: a window-sized layer holding menu items as its children, positioned in the menu's space. Like a
// layer it ignores its anchor: its lower-left corner sits at its position, which defaults to the window
// centre (so an item at (0, 0) shows at the centre; place the menu at (0, 0) to use window coordinates).
// It owns one swallowing touch listener that claims a touch only when it lands on a visible, enabled item
// (top-most item first); a touch beside the items passes to what is below. While the finger moves the
// item under it is selected; on release that item is activated once. The menu retains the item being
// pressed until the touch ends.
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/nodes/menu_item.h"

namespace eng {

class Menu : public Layer {
 public:
  Menu();
  /// An empty menu (autoreleased).
  static Menu* create();
  /// A menu (autoreleased) holding the items, in order; null entries are skipped.
  static Menu* create(std::initializer_list<MenuItem*> items);
  static Menu* createWithArray(const std::vector<MenuItem*>& items);
  [[nodiscard]] std::string className() const override { return "Menu"; }

  /// A disabled menu claims no touch (a touch in progress is cancelled).
  void setEnabled(bool on);
  [[nodiscard]] bool isEnabled() const { return enabled_; }
  /// The item under a point in world (design) space: top-most visible, enabled child item whose
  /// bounding box (in the menu's space, non-empty) holds the point; null when none or the menu is hidden.
  [[nodiscard]] MenuItem* itemAt(Vec2 world);
  /// The item being pressed now, or null.
  [[nodiscard]] MenuItem* selectedItem() const { return selected_.get(); }

  void onExit() override;

 private:
  bool touchBegan(Touch& t);
  void touchMoved(Touch& t);
  void touchEnded(Touch& t);
  void touchCancelled();
  void select(MenuItem* item);

  std::shared_ptr<TouchListener> listener_;
  RefPtr<MenuItem> selected_;
  bool tracking_ = false;
  bool enabled_ = true;
};

}  // namespace eng
