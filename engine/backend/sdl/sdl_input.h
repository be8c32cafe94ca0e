#pragma once
// Turns SDL events into engine input through a PlatformInput (which queues it for the next frame and puts
// the overlay and the recorder in front of the game). The left mouse button and touch fingers become one
// single touch (began / moved / ended, one pointer at a time) at window pixels; the keys of keys.h reach
// the game when they are released (Escape and Backspace as the back key, Tab with Shift as Shift+Tab), and
// gamepads through SdlGamepads; the mouse wheel becomes a wheel turn at the pointer; F11 toggles fullscreen
// and F3 the statistics display. Minimising the window (in a browser, hiding its tab) or
// losing focus reports "entered background" once; restoring it (showing the tab) or regaining focus
// reports "will enter foreground" once. The
// close button asks to quit.
//
// Ownership: holds a reference to its PlatformInput, which must outlive it; reads the director's view at
// each event.
#include <SDL2/SDL.h>

#include <optional>

#include "engine/backend/sdl/sdl_gamepads.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/math.h"

namespace eng {

class PlatformInput;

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

  /// Handles every pending SDL event; false once quitting was asked for (now or before).
  bool pump();
  /// Handles one event (custom loops, tests).
  void handle(const SDL_Event& e);
  /// True once the window's close button (or SDL_QUIT) was seen.
  [[nodiscard]] bool quitRequested() const { return quit_; }
  /// True between a background report and the next foreground report.
  [[nodiscard]] bool inBackground() const { return background_; }

 private:
  void setBackground(bool on);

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
