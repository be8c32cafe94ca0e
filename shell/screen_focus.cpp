/*
 * Turns keys into focus moves and presses for one screen. A key first settles the focus on a
 * reachable control, then either presses it or asks focus_order for the next one, which is
 * scrolled into view and ringed. The focus is kept as an index into the list of targets, while
 * focus_order sees only the reachable ones, so indices are translated on the way in and out.
 * Whether keys are in use is shared by all screens; the rest belongs to each screen.
 */
#include "shell/screen_focus.h"

#include <algorithm>
#include <optional>

#include "engine/core/director.h"
#include "engine/core/keys.h"
#include "engine/core/node_query.h"
#include "engine/core/scene.h"
#include "engine/nodes/button.h"
#include "engine/nodes/menu_item.h"
#include "engine/nodes/scroll_view.h"
#include "shell/focus_ring.h"
#include "shell/screen_layer.h"

namespace {

constexpr int kRingZOrder = ScreenLayer::kPopupZOrder - 1;  // over the screen's controls, under its popups
constexpr const char* kFollowKey = "FocusRing::follow";
constexpr float kRevealMargin = 12.f;  // design units kept between a revealed control and its view's edge

// The pointer's count of touches when a key was last used; none since a new game.
std::optional<std::uint64_t>& lastKeyAt() {
  static std::optional<std::uint64_t> at;
  return at;
}

std::uint64_t pointerTouches() { return eng::Director::getInstance()->getEventDispatcher().pointerTouches(); }

// Stores the touch count rather than a flag, so nothing has to be told when a touch comes: a key
// at count 7 stores 7, and once the count is 8 keysInUse() is false.
void keysUsed() { lastKeyAt() = pointerTouches(); }

// A node that is neither a menu item nor a button has no switch to ask and counts as enabled.
bool enabled(const eng::Node* n) {
  if (const auto* item = dynamic_cast<const eng::MenuItem*>(n)) return item->isEnabled();
  if (const auto* button = dynamic_cast<const eng::Button*>(n)) return button->isEnabled();
  return true;
}

eng::Vec2 centreOf(const eng::Rect& r) { return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2}; }

// A world rectangle in `space`'s own coordinates (axis-aligned bounds of its corners).
eng::Rect rectIn(const eng::Node& space, const eng::Rect& world) {
  const eng::Vec2 a = space.convertToNodeSpace(world.origin);
  const eng::Vec2 b = space.convertToNodeSpace({world.maxX(), world.maxY()});
  // A mirrored axis swaps the two corners; min and abs keep the origin at the lower left and the
  // size positive.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

eng::ScrollView* scrollViewAbove(eng::Node* n) {
  for (eng::Node* p = n ? n->getParent() : nullptr; p; p = p->getParent())
    if (auto* v = dynamic_cast<eng::ScrollView*>(p)) return v;
  return nullptr;
}

}  // namespace

bool ScreenFocus::keysInUse() { return lastKeyAt() && *lastKeyAt() == pointerTouches(); }

void ScreenFocus::reset() { lastKeyAt().reset(); }

// Targets are only ever appended, because current_, start_ and lastInCluster_ hold positions in
// this list. A null control is ignored.
void ScreenFocus::add(eng::Node* control, int cluster) {
  if (control) targets_.push_back({eng::RefPtr<eng::Node>(control), cluster});
}

// The control must have been added before; otherwise the start stays as it was.
void ScreenFocus::startOn(eng::Node* control) {
  for (std::size_t i = 0; i < targets_.size(); ++i)
    if (targets_[i].node.get() == control) start_ = current_ = static_cast<int>(i);
}

void ScreenFocus::begin() {
  if (!keysInUse() || !settle()) return;
  reveal(targets_[static_cast<std::size_t>(current_)].node.get());
  showRing();
}

// Looser than the eng::isReachable() test in follow(): a control scrolled out of its view still
// counts here, so the focus can move to it and reveal() can bring it back.
bool ScreenFocus::reachable(const Target& t) const {
  const eng::Node* n = t.node.get();
  return n->getParent() && n->isVisibleInTree() && enabled(n);
}

// Position i in the result belongs to target targetOf[i]. With four targets and the second one
// hidden, targetOf is 0, 2, 3.
std::vector<focus_order::Place> ScreenFocus::places(std::vector<int>& targetOf) const {
  std::vector<focus_order::Place> out;
  targetOf.clear();
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (!reachable(targets_[i])) continue;
    out.push_back({eng::worldRectOf(targets_[i].node.get()), targets_[i].cluster});
    targetOf.push_back(static_cast<int>(i));
  }
  return out;
}

// The present focus wins while it is reachable, then the start, then the first in reading order.
// Callers may index targets_ with current_ only after this returned true.
bool ScreenFocus::settle() {
  const auto ok = [this](int i) { return i >= 0 && reachable(targets_[static_cast<std::size_t>(i)]); };
  if (ok(current_)) return true;
  if (ok(start_)) {
    current_ = start_;
    return true;
  }
  std::vector<int> targetOf;
  const auto ps = places(targetOf);
  if (ps.empty()) return false;
  current_ = targetOf[static_cast<std::size_t>(focus_order::readingOrder(ps).front())];
  return true;
}

bool ScreenFocus::handleKey(int keyCode) {
  using D = focus_order::Direction;
  const bool pressing = keyCode == eng::kKeyEnter || keyCode == eng::kKeySpace;
  const bool moving = keyCode == eng::kKeyUp || keyCode == eng::kKeyDown || keyCode == eng::kKeyLeft ||
                      keyCode == eng::kKeyRight || keyCode == eng::kKeyTab || keyCode == eng::kKeyShiftTab;
  if (!pressing && !moving) return false;
  // Read before keysUsed(), which makes keysInUse() true: a ring left visible from before a touch
  // would otherwise pass for shown, and this key would move the focus at once.
  const bool ringWasShown = shown() != nullptr;
  keysUsed();
  // The key is still taken when no control can have the focus.
  if (!settle()) return true;
  if (pressing) {
    // The ring comes first because the press runs the control's handlers, which may change the
    // screen; nothing of this object is used after it.
    showRing();
    press();
    return true;
  }
  // The first move after a touch shows where the focus is; only the next one moves it.
  if (!ringWasShown) {
    reveal(targets_[static_cast<std::size_t>(current_)].node.get());
    showRing();
    return true;
  }
  switch (keyCode) {
    case eng::kKeyUp: moveBy(D::Up); break;
    case eng::kKeyDown: moveBy(D::Down); break;
    case eng::kKeyLeft: moveBy(D::Left); break;
    case eng::kKeyRight: moveBy(D::Right); break;
    case eng::kKeyTab: tabBy(1); break;
    default: tabBy(-1); break;
  }
  return true;
}

void ScreenFocus::moveBy(focus_order::Direction d) {
  std::vector<int> targetOf;
  const auto ps = places(targetOf);
  // A focus that is no longer among the reachable targets has no place to start from, so the key
  // does nothing.
  const auto from = std::find(targetOf.begin(), targetOf.end(), current_);
  if (from == targetOf.end()) return;
  if (const auto to = focus_order::arrow(ps, static_cast<int>(from - targetOf.begin()), d))
    focusOn(targetOf[static_cast<std::size_t>(*to)]);
}

void ScreenFocus::tabBy(int steps) {
  std::vector<int> targetOf;
  const auto ps = places(targetOf);
  const auto from = std::find(targetOf.begin(), targetOf.end(), current_);
  if (from == targetOf.end()) return;
  const focus_order::Stop stop = focus_order::tab(ps, static_cast<int>(from - targetOf.begin()), steps);
  int target = targetOf[static_cast<std::size_t>(stop.place)];
  // A cluster is entered where its focus last stood.
  if (stop.region != 0)
    if (const auto last = lastInCluster_.find(stop.region);
        last != lastInCluster_.end() && reachable(targets_[static_cast<std::size_t>(last->second)]))
      target = last->second;
  focusOn(target);
}

void ScreenFocus::focusOn(int target) {
  current_ = target;
  const Target& t = targets_[static_cast<std::size_t>(target)];
  // Only moves are remembered here. After the arrows reach the third control of a cluster, tabbing
  // out and back in lands on that one, not on the first.
  if (t.cluster != 0) lastInCluster_[t.cluster] = target;
  reveal(t.node.get());
  showRing();
}

void ScreenFocus::reveal(eng::Node* control) {
  eng::ScrollView* view = scrollViewAbove(control);
  if (!view) return;
  const eng::Rect r = rectIn(*view, eng::worldRectOf(control));
  const eng::Rect clip = view->clipRect();
  // With the view's lower edge at 0 and the control's at -30, the scroll is 0 + 12 + 30 = 42. For
  // a control too tall to fit, the lower edge is tested first.
  if (r.minY() < clip.minY() + kRevealMargin)
    view->scrollBy(clip.minY() + kRevealMargin - r.minY());
  else if (r.maxY() > clip.maxY() - kRevealMargin)
    view->scrollBy(clip.maxY() - kRevealMargin - r.maxY());
}

void ScreenFocus::press() {
  eng::Node* control = targets_[static_cast<std::size_t>(current_)].node.get();
  reveal(control);
  // The tap a finger would give at the control's centre, delivered now, as the key is: the same handlers,
  // sound, animation and input lock as a touch.
  eng::Director* d = eng::Director::getInstance();
  // Worked out after reveal(), which may have moved the control, and once for both phases, so a
  // press animation cannot shift the point between touch and release.
  const eng::Vec2 at = d->designToView(centreOf(eng::worldRectOf(control)));
  eng::EventDispatcher& events = d->getEventDispatcher();
  events.dispatchTouch(d->getRunningScene(), eng::EventDispatcher::TouchPhase::Began, at);
  events.dispatchTouch(d->getRunningScene(), eng::EventDispatcher::TouchPhase::Ended, at);
}

bool ScreenFocus::covered() const { return screen_.hasAnyPopup(); }

// The ring is made on first use. Calling follow() directly places it now instead of on the next
// frame, and the schedule check keeps a single callback running.
void ScreenFocus::showRing() {
  if (!ring_) {
    ring_ = FocusRing::create();
    screen_.addChild(ring_, kRingZOrder);
  }
  if (!ring_->isScheduled(kFollowKey)) ring_->schedule([this](float) { follow(); }, 0, kFollowKey);
  follow();
}

void ScreenFocus::follow() {
  if (!keysInUse()) {
    ring_->hide();
    // After a touch the per-frame work ends until a key calls showRing() again. The hide further
    // down keeps the callback, so the ring returns by itself once a popup closes or the control is
    // reachable again.
    ring_->unschedule(kFollowKey);
    return;
  }
  eng::Node* control = current_ < 0 ? nullptr : targets_[static_cast<std::size_t>(current_)].node.get();
  // A control scrolled out of its view (by the wheel) shows no ring over what lies around the view; the
  // next key brings it back into view.
  if (covered() || !control || !reachable(targets_[static_cast<std::size_t>(current_)]) || !eng::isReachable(control)) {
    ring_->hide();
    return;
  }
  ring_->surround(rectIn(screen_, eng::worldRectOf(control)));
}

eng::Node* ScreenFocus::shown() const {
  // The ring stays visible after a touch until follow() next runs, so its visibility alone does
  // not prove that keys are in use.
  if (!ring_ || !ring_->isVisible() || !keysInUse() || current_ < 0) return nullptr;
  return targets_[static_cast<std::size_t>(current_)].node.get();
}

eng::Node* ScreenFocus::current() const {
  return current_ < 0 ? nullptr : targets_[static_cast<std::size_t>(current_)].node.get();
}
