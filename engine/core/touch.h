#pragma once
// One finger (or the mouse) on the screen. Locations "in view" are design units with the origin at the top
// left, as the window reports them after the view's mapping; getLocation() is the same point in drawing
// coordinates (origin bottom left).
#include <functional>

#include "engine/core/math.h"

namespace eng {

class Touch {
 public:
  Touch(int id, Vec2 startInView) : id_(id), start_(startInView), prev_(startInView), cur_(startInView) {}
  [[nodiscard]] int getId() const { return id_; }
  /// Design units, origin top left.
  [[nodiscard]] Vec2 getLocationInView() const { return cur_; }
  [[nodiscard]] Vec2 getPreviousLocationInView() const { return prev_; }
  [[nodiscard]] Vec2 getStartLocationInView() const { return start_; }
  /// Design units, origin bottom left (drawing coordinates).
  [[nodiscard]] Vec2 getLocation() const;
  [[nodiscard]] Vec2 getPreviousLocation() const;
  [[nodiscard]] Vec2 getStartLocation() const;
  /// Movement since the previous event, in drawing coordinates.
  [[nodiscard]] Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }
  void moveTo(Vec2 inView) {
    prev_ = cur_;
    cur_ = inView;
  }

 private:
  int id_;
  Vec2 start_, prev_, cur_;
};

/// The event object passed beside a touch or key; nothing marks it consumed.
struct Event {};

/// A single-touch listener. began returns whether the listener claims the touch; a claimed touch's moves
/// and end go to its claimers. A swallowing listener that claims stops the began from reaching listeners
/// below it.
struct TouchListener {
  std::function<bool(Touch&, Event&)> onTouchBegan;
  std::function<void(Touch&, Event&)> onTouchMoved;
  std::function<void(Touch&, Event&)> onTouchEnded;
  std::function<void(Touch&, Event&)> onTouchCancelled;
  bool swallowTouches = false;
  bool enabled = true;
};

}  // namespace eng
