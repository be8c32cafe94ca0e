#pragma once
// PlatformInput: where input enters the engine, whatever produced it (a window's events, a replay, a test).
// A platform turns what it sees into these calls; they queue the input on the director's dispatcher for
// the next frame's input phase, as view points (design units, origin top left) through the view it was
// handed (setView), and pass lifecycle changes to the application.
//
// Positions are window pixels with the origin at the top left. Until a view is handed over they are taken
// as view points unchanged.
//
// Two hooks sit in front of the game:
//   observer     sees every input as it enters, before anything else (recording a run).
//   overlayTouch an overlay drawn over the game (a native ad view) sees touches first, in drawing
//                coordinates (design units, origin bottom left). When it takes a touch's began, every
//                later phase of that touch goes to it alone; when it declines the began, the rest of the
//                touch goes to the game alone, so each touch has exactly one owner.
//   overlayKey   sees key releases (engine codes, a gamepad's buttons as the keys they stand for) first;
//                true takes the key from the game.
//
// Ownership: holds its hooks and non-owning pointers to the view set by setView and the application set by
// setApplication (each must outlive its use, or be replaced or reset to null first).
#include <functional>

#include "engine/core/event_dispatcher.h"
#include "engine/core/math.h"

namespace eng {

class Application;
class View;

/// One input as it entered, for the observer.
struct InputEvent {
  enum class Kind { Touch, Key, Pad, Wheel, Background, Foreground };
  Kind kind = Kind::Touch;
  EventDispatcher::TouchPhase phase = EventDispatcher::TouchPhase::Began;  ///< Touch
  Vec2 windowPx;      ///< Touch, Wheel: window pixels, origin top left
  int keyCode = 0;    ///< Key: engine key code (kKeyBack = 6); Pad: the button (kPadA...)
  float notches = 0;  ///< Wheel: positive away from the user
};

class PlatformInput {
 public:
  using TouchPhase = EventDispatcher::TouchPhase;

  PlatformInput() = default;
  virtual ~PlatformInput() = default;
  PlatformInput(const PlatformInput&) = delete;
  PlatformInput& operator=(const PlatformInput&) = delete;

  // ---- Input ---------------------------------------------------------------------------------------
  /// One phase of the single touch (a finger or the left mouse button), at a window pixel.
  void touch(TouchPhase phase, Vec2 windowPx);
  void press(Vec2 windowPx) { touch(TouchPhase::Began, windowPx); }
  void move(Vec2 windowPx) { touch(TouchPhase::Moved, windowPx); }
  void release(Vec2 windowPx) { touch(TouchPhase::Ended, windowPx); }
  /// A key released (engine key code, keys.h).
  void keyRelease(int keyCode);
  /// A gamepad button released (kPadA...): it reaches the game as the key it stands for (keys.h).
  void padButton(int button);
  /// A wheel turn of `notches` (positive away from the user) with the pointer at a window pixel.
  void wheel(Vec2 windowPx, float notches);

  // ---- The view positions are mapped through ---------------------------------------------------------
  /// The view whose window the positions are pixels of: the platform hands over the one it made, and
  /// whoever ends the view (a director reset) takes it back first. Null: positions are view points as
  /// they are.
  void setView(View* view) { view_ = view; }
  [[nodiscard]] View* view() const { return view_; }

  // ---- Lifecycle -------------------------------------------------------------------------------------
  /// The application goes to the background: its didEnterBackground, then the platform's own reaction.
  void enterBackground();
  /// The application comes back: the platform's own reaction, then its willEnterForeground.
  void enterForeground();
  /// The application that lifecycle changes go to; null: none.
  void setApplication(Application* app) { app_ = app; }
  [[nodiscard]] Application* application() const { return app_; }

  // ---- Hooks in front of the game -------------------------------------------------------------------
  std::function<void(const InputEvent&)> observer;
  std::function<bool(TouchPhase phase, Vec2 design)> overlayTouch;
  std::function<bool(int keyCode)> overlayKey;

 protected:
  /// What the platform itself does when the application has gone to the background (a desktop pauses
  /// its sound, as a phone does) and before it comes back.
  virtual void onEnteredBackground() {}
  virtual void onEnteringForeground() {}

 private:
  void notify(const InputEvent& e) {
    if (observer) observer(e);
  }
  [[nodiscard]] Vec2 toView(Vec2 windowPx) const;
  [[nodiscard]] Vec2 toDesign(Vec2 inView) const;
  /// A key, after the observer has seen what produced it.
  void deliverKey(int keyCode);

  View* view_ = nullptr;
  Application* app_ = nullptr;
  bool overlayOwnsTouch_ = false;
  bool offScreenTouch_ = false;
};

}  // namespace eng
