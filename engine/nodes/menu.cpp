#include "engine/nodes/menu.h"

#include "engine/core/director.h"

namespace eng {

Menu::Menu() {
  const Size win = Director::getInstance()->getWinSize();
  setPosition(win.width / 2, win.height / 2);
  listener_ = std::make_shared<TouchListener>();
  listener_->swallowTouches = true;
  listener_->onTouchBegan = [this](Touch& t, Event&) { return touchBegan(t); };
  listener_->onTouchMoved = [this](Touch& t, Event&) { touchMoved(t); };
  listener_->onTouchEnded = [this](Touch& t, Event&) { touchEnded(t); };
  listener_->onTouchCancelled = [this](Touch&, Event&) { touchCancelled(); };
  addTouchListener(listener_);
}

Menu* Menu::create() { return createAutoreleased<Menu>(); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
  Menu* m = create();
  for (MenuItem* i : items)
    if (i) m->addChild(i);
  return m;
}

void Menu::setEnabled(bool on) {
  enabled_ = on;
  if (!on) touchCancelled();
}

MenuItem* Menu::itemAt(Vec2 world) {
  if (!isVisibleInTree()) return nullptr;
  const Vec2 p = convertToNodeSpace(world);
  sortChildren();
  const auto& kids = getChildren();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    const Rect box = item->getBoundingBox();
    // A scaled-to-nothing item (hidden by a scale action) must not catch taps on its centre point.
    if (box.size.width <= 0 || box.size.height <= 0) continue;
    if (box.containsPoint(p)) return item;
  }
  return nullptr;
}

void Menu::select(MenuItem* item) {
  if (item == selected_.get()) return;
  if (selected_) selected_->unselected();
  selected_ = RefPtr<MenuItem>(item);
  if (selected_) selected_->selected();
}

bool Menu::touchBegan(Touch& t) {
  // One touch at a time: a new one means the last ended somewhere we were not told (a scene change).
  if (tracking_) touchCancelled();
  if (!enabled_ || !isRunning()) return false;
  MenuItem* item = itemAt(t.getLocation());
  if (!item) return false;
  tracking_ = true;
  select(item);
  return true;
}

void Menu::touchMoved(Touch& t) {
  if (!tracking_) return;
  select(itemAt(t.getLocation()));
}

void Menu::touchEnded(Touch& t) {
  if (!tracking_) return;
  select(itemAt(t.getLocation()));
  RefPtr<MenuItem> item = std::move(selected_);
  tracking_ = false;
  if (!item) return;
  item->unselected();
  // Last thing we do: the callback may remove this menu, its screen, or replace the scene.
  item->activate();
}

void Menu::touchCancelled() {
  if (selected_) selected_->unselected();
  selected_ = nullptr;
  tracking_ = false;
}

void Menu::onExit() {
  touchCancelled();
  Layer::onExit();
}

}  // namespace eng
