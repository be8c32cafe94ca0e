/*
 * Drains SDL's event queue through handle(), which turns events into calls on the PlatformInput,
 * requests to the window or the quit flag, and offers those it does not know to the gamepads.
 * Mouse and fingers share one pointer: whichever goes down first shuts the other out until it is
 * released. Once quit_ is set it stays set, so pump() and wait() return false from then on.
 */
#include "engine/backend/sdl/sdl_input.h"

#include <cmath>

#include "engine/backend/sdl/sdl_window_view.h"
#include "engine/core/director.h"
#include "engine/core/keys.h"
#include "engine/core/view.h"
#include "engine/platform/platform_input.h"

namespace eng {

// The callback captures this, which stays valid because SdlGamepads cannot be copied or moved, and
// so neither can SdlInput.
SdlInput::SdlInput(PlatformInput& sink) : sink_(sink), gamepads_([this](int button) { sink_.padButton(button); }) {}

std::optional<int> SdlInput::keyCode(SDL_Keycode key, Uint16 modifiers) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: return kKeyBack;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kKeyEnter;
    case SDLK_SPACE: return kKeySpace;
    // The modifiers are those held as Tab is released: letting go of Shift first gives a plain
    // Tab.
    case SDLK_TAB: return (modifiers & KMOD_SHIFT) != 0 ? kKeyShiftTab : kKeyTab;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_UP: return kKeyUp;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_h: return kKeyH;
    default: return std::nullopt;
  }
}

bool SdlInput::pump(SdlWindowView* window) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e, window);
  return !quit_;
}

void SdlInput::handle(const SDL_Event& e, SdlWindowView* window) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;

    // Mouse events SDL synthesises from touches come as fingers too; take those once.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
      mousePx_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      if (mouseDown_ || fingerDown_) break;
      mouseDown_ = true;
      sink_.touch(TouchPhase::Began, mousePx_);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      mousePx_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
      if (mouseDown_) sink_.touch(TouchPhase::Moved, mousePx_);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
      mousePx_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      // Drops the release of a press that began no touch, such as one made while a finger was
      // down.
      if (!mouseDown_) break;
      mouseDown_ = false;
      sink_.touch(TouchPhase::Ended, mousePx_);
      break;
    case SDL_MOUSEWHEEL: {
      // preciseY carries fractions of a step; the whole-step value stands in when it is zero.
      float y = e.wheel.preciseY != 0.f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
      // A flipped wheel reports the opposite sign, so a flipped -1 becomes 1 and the sink sees one
      // meaning of up.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      mousePx_ = {static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)};
      if (y != 0.f) sink_.wheel(mousePx_, y);
      break;
    }

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (!window) break;
      // Finger positions are fractions of the window.
      const Size f = window->pixelSize();
      // In a window of 1280 x 720 a finger at (0.5, 0.25) is at pixel (640, 180). Without a window
      // there is no size to scale by, so the event was dropped above.
      const Vec2 px{e.tfinger.x * f.width, e.tfinger.y * f.height};
      if (e.type == SDL_FINGERDOWN) {
        if (mouseDown_ || fingerDown_) break;
        fingerDown_ = true;
        finger_ = e.tfinger.fingerId;
        sink_.touch(TouchPhase::Began, px);
      } else if (fingerDown_ && e.tfinger.fingerId == finger_) {
        // Only the finger that began the touch gets here; moves and lifts of other fingers are
        // ignored.
        if (e.type == SDL_FINGERUP) fingerDown_ = false;
        sink_.touch(e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, px);
      }
      break;
    }

    case SDL_KEYDOWN:
      // Without this a held F11 or F3 would toggle over and over.
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_F11) {
        if (window) window->toggleFullscreen();
      } else if (e.key.keysym.sym == SDLK_F3) {
        Director* d = Director::getInstance();
        d->setDisplayStats(!d->isDisplayStats());
        showAgain(window);  // with or without them, the window shows again
      }
      break;
    case SDL_KEYUP:
      if (const auto code = keyCode(e.key.keysym.sym, e.key.keysym.mod)) sink_.keyRelease(*code);
      break;

    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (window) window->setPixelSize({static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)});
          showAgain(window);
          break;
        // The window's picture is gone where it was covered, or it had none while minimised or hidden.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_MAXIMIZED:
#ifndef __EMSCRIPTEN__
        // The browser build handles this event further down together with the return to the
        // foreground; the same case label twice in one switch would not compile.
        case SDL_WINDOWEVENT_SHOWN:
#endif
          showAgain(window);
          break;
#ifdef __EMSCRIPTEN__
        // A browser tab put behind another is hidden (it may keep its focus).
        case SDL_WINDOWEVENT_HIDDEN: setBackground(true); break;
        case SDL_WINDOWEVENT_SHOWN:
          showAgain(window);
          setBackground(false);
          break;
#endif
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST: setBackground(true); break;
        case SDL_WINDOWEVENT_RESTORED:
          showAgain(window);
          setBackground(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: setBackground(false); break;
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        default: break;
      }
      break;
    // What was drawn into textures is gone: the kept picture with it.
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      if (window) {
        window->graphics().sdlRenderer().forgetKeptPicture();
        window->requestShow();
      }
      break;
    case SDL_APP_DIDENTERBACKGROUND: setBackground(true); break;
    case SDL_APP_WILLENTERFOREGROUND: setBackground(false); break;
    default: gamepads_.handle(e); break;
  }
}

void SdlInput::showAgain(SdlWindowView* window) {
  if (window) window->requestShow();
}

bool SdlInput::wait(double seconds, SdlWindowView* window) {
  // Whole milliseconds, rounded up: woken a little late rather than early, to find the frame not yet due.
  const int ms = static_cast<int>(std::ceil(seconds * 1000.0));
  SDL_Event e;
  // A time of zero or less does not wait and leaves the queue for pump(). Otherwise the first
  // event ends the sleep, and whatever else is queued is handled before returning.
  if (ms > 0 && SDL_WaitEventTimeout(&e, ms)) {
    handle(e, window);
    while (SDL_PollEvent(&e)) handle(e, window);
  }
  return !quit_;
}

void SdlInput::setBackground(bool on) {
  // One switch can bring several events, such as minimised and then focus lost; the first is
  // reported and the repeats stop here. background_ changes before the sink is called, so
  // inBackground() already gives the new state during that call.
  if (on == background_) return;
  background_ = on;
  if (on)
    sink_.enterBackground();
  else
    sink_.enterForeground();
}

}  // namespace eng
