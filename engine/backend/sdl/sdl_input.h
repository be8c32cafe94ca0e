#pragma once
// Turns SDL events into engine input through a PlatformInput (which queues it for the next frame and puts
// the overlay and the recorder in front of the game). The left mouse button and touch fingers become one
// single touch (began / moved / ended, one pointer at a time) at window pixels; the keys of keys.h reach
// the game when they are released (Escape and Backspace as the back key, Tab with Shift as Shift+Tab), and
// gamepads through SdlGamepads; the mouse wheel becomes a wheel turn at the pointer; F11 toggles fullscreen
// and F3 the statistics display. Minimising the window (in a browser, hiding its tab) or
// losing focus reports "entered background" once; restoring it (showing the tab) or regaining focus
// reports "will enter foreground" once. The
// close button asks to quit. When the window's picture must be shown again though its frame is the same
// (uncovered, restored, resized, statistics switched) the window is told (SdlWindowView::requestShow).
//
// Ownership: holds a reference to its PlatformInput, which must outlive it. The window the events come from
// is handed to each pump (finger positions are fractions of its size, F11 and a resize go to it); the
// positions are mapped to the game through the PlatformInput's view.
#include <SDL2/SDL.h>

#include <optional>

#include "engine/backend/sdl/sdl_gamepads.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/math.h"

namespace eng {

class PlatformInput;
class SdlWindowView;

class SdlInput {
 public:
  using TouchPhase = EventDispatcher::TouchPhase;

  explicit SdlInput(PlatformInput& sink);

  /// Starts listening to gamepads (the window is open by then); false where SDL has none to offer.
  bool openGamepads() { return gamepads_.open(); }
  [[nodiscard]] const SdlGamepads& gamepads() const { return gamepads_; }
  /// The engine code a released SDL key (with the modifiers held) reaches the game as; nullopt for a key
  /// the game is not given.
  [[nodiscard]] static std::optional<int> keyCode(SDL_Keycode key, Uint16 modifiers);

  /// Handles every pending SDL event of `window` (null: none open); false once quitting was asked for (now
  /// or before).
  bool pump(SdlWindowView* window);
  /// Handles one event (custom loops, tests).
  void handle(const SDL_Event& e, SdlWindowView* window);
  /// Sleeps until an event comes or `seconds` have passed, and handles what came for `window`: waiting
  /// costs no CPU, and input is taken in as it arrives. False once quitting was asked for.
  bool wait(double seconds, SdlWindowView* window);
  /// True once the window's close button (or SDL_QUIT) was seen.
  [[nodiscard]] bool quitRequested() const { return quit_; }
  /// True between a background report and the next foreground report.
  [[nodiscard]] bool inBackground() const { return background_; }

 private:
  void setBackground(bool on);
  /// Tells the window (if any) to show its picture again though its frame is the same.
  static void showAgain(SdlWindowView* window);

  PlatformInput& sink_;
  SdlGamepads gamepads_;
  bool quit_ = false;
  bool background_ = false;
  bool mouseDown_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  Vec2 mousePx_;
};

}  // namespace eng
