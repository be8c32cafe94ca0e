#pragma once
// Turns SDL events into engine input. The left mouse button and touch fingers become one single touch
// (began / moved / ended, one pointer at a time) queued on the director's dispatcher in view coordinates
// (design units, origin top left, through the view's exact fit); Escape and Backspace releases become the
// back key (kKeyBack); the mouse wheel scrolls the top-most running ScrollView under the pointer; F11
// toggles fullscreen and F3 the statistics display. Minimising the window or losing focus reports
// "entered background" once; restoring it or regaining focus reports "will enter foreground" once. The
// close button asks to quit.
//
// An overlay drawn over the game (the simulated ad network) sees each touch first: when it takes a
// touch's began, the rest of that touch goes to it too and the game sees none of it.
//
// Ownership: holds only callbacks; reads the director's view at each event.
#include <SDL2/SDL.h>

#include <functional>

#include "engine/core/event_dispatcher.h"
#include "engine/core/math.h"

namespace eng {

class SdlInput {
 public:
  using TouchPhase = EventDispatcher::TouchPhase;

  /// Handles every pending SDL event; false once quitting was asked for (now or before).
  bool pump();
  /// Handles one event (custom loops, tests).
  void handle(const SDL_Event& e);
  /// True once the window's close button (or SDL_QUIT) was seen.
  [[nodiscard]] bool quitRequested() const { return quit_; }
  /// True between a background report and the next foreground report.
  [[nodiscard]] bool inBackground() const { return background_; }

  /// Sees touches before the game, in view coordinates; returns true to take the touch.
  std::function<bool(TouchPhase phase, Vec2 inView)> overlayTouch;
  /// Sees key releases (engine codes) before the game; returns true to take the key.
  std::function<bool(int keyCode)> overlayKey;
  /// Lifecycle reports; the program forwards them to its Application.
  std::function<void()> onEnterBackground;
  std::function<void()> onEnterForeground;
  /// Wheel handler: view point under the pointer and notches (positive: away from the user). Empty:
  /// scroll the top-most ScrollView under the pointer by wheelStep design units per notch.
  std::function<void(Vec2 inView, float notches)> onWheel;
  /// Design units one wheel notch scrolls.
  float wheelStep = 48.f;

 private:
  void touch(TouchPhase phase, Vec2 windowPx);
  void key(int code);
  void wheel(float notches);
  void setBackground(bool on);

  bool quit_ = false;
  bool background_ = false;
  bool mouseDown_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  bool overlayOwnsTouch_ = false;
  Vec2 mousePx_;
};

}  // namespace eng
