#pragma once
// The mouse wheel (or a touchpad's two-finger scroll) as engine input: one turn of so many notches at the
// pointer. Backends queue it on the dispatcher like a touch; the dispatcher delivers it in the frame's
// input phase to wheel listeners, top-most first, and the first listener that takes it ends the search.
// Listeners belong to nodes (the scroll view has one) and are asked only while their node runs.
#include <functional>

#include "engine/core/math.h"

namespace eng {

/// One wheel turn at the pointer.
struct Wheel {
  /// Pointer position in design units, origin top left (as touches arrive).
  Vec2 locationInView;
  /// Notches turned; positive away from the user (show what is above), fractions from smooth wheels.
  float notches = 0;
  /// The pointer in drawing coordinates (origin bottom left), through the director's view.
  [[nodiscard]] Vec2 getLocation() const;
};

/// A wheel listener: onWheel returns true to take the turn, so listeners below it get nothing.
struct WheelListener {
  std::function<bool(const Wheel&)> onWheel;
  bool enabled = true;
};

}  // namespace eng
