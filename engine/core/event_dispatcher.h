#pragma once
// The application-wide event dispatcher. Backends queue input as it arrives; the director delivers the
// queue at the start of each frame. While the switch is off every touch and key is dropped, not queued.
// Touch listeners belong to nodes and are asked in reverse draw order (top-most first); key releases go to
// every layer whose key switch is on, top-most first, then to key listeners, top-most first, until one
// takes the key. A wheel turn goes to wheel listeners, top-most first, until one takes it; the switch does
// not drop it (it is the screens' lock on touches and keys, and the wheel only ever scrolls).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/touch.h"
#include "engine/core/wheel.h"

namespace eng {

class Node;
class Scene;

class EventDispatcher {
 public:
  enum class TouchPhase { Began, Moved, Ended, Cancelled };

  /// The global switch; off drops input at delivery time.
  void setEnabled(bool on) { enabled_ = on; }
  [[nodiscard]] bool isEnabled() const { return enabled_; }

  /// Queue input (design units, origin top left) for the next frame.
  void queueTouch(TouchPhase phase, Vec2 inView);
  /// Counts a touch (or click) that began anywhere in the window, even one that reaches no game listener
  /// (beside the phone's screen, on an overlay): whoever shows something for keys alone can tell that a
  /// finger or the mouse has been used since.
  void notePointerTouch() { ++pointerTouches_; }
  [[nodiscard]] std::uint64_t pointerTouches() const { return pointerTouches_; }
  void queueKeyReleased(int keyCode);
  /// Queue a wheel turn at a pointer position (design units, origin top left) for the next frame.
  void queueWheel(Vec2 inView, float notches);
  /// Drops whatever is queued (the frame loop is stopped).
  void clearQueue() { queue_.clear(); }

  /// Delivers the queue to the scene tree rooted at `root`.
  void deliverQueued(Node* root);

  /// Delivers one touch event at once (used by deliverQueued and by tests).
  void dispatchTouch(Node* root, TouchPhase phase, Vec2 inView);
  /// Delivers a key release: to every layer whose key switch is on, then to the key listeners until one
  /// takes it.
  void dispatchKeyReleased(Node* root, int keyCode);
  /// Asks the wheel listeners under `root`, top-most first, until one takes the turn; true when one did.
  bool dispatchWheel(Node* root, const Wheel& wheel);

  /// The listeners that claimed the current touch are forgotten (scene change).
  void resetTouchState();

 private:
  struct Queued {
    enum class Kind { Touch, Key, Wheel } kind = Kind::Touch;
    TouchPhase phase = TouchPhase::Began;
    Vec2 inView;
    int keyCode = 0;
    float notches = 0;
  };

  bool enabled_ = true;
  std::uint64_t pointerTouches_ = 0;
  std::vector<Queued> queue_;
  std::optional<Touch> touch_;
  std::vector<std::pair<std::weak_ptr<TouchListener>, Node*>> claimers_;
};

}  // namespace eng
