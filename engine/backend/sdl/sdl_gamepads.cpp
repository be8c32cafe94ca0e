/*
 * Opens and closes SDL controllers as their device events arrive, and turns button releases and
 * left-stick pushes into engine codes handed to the sink. open() has to succeed before a pad is
 * taken in; handle() then keeps one entry per joystick instance id in pads_, and button or axis
 * events from a pad not in that map are swallowed without effect.
 */
#include "engine/backend/sdl/sdl_gamepads.h"

#include <cstdlib>

#include "engine/core/keys.h"
#include "engine/core/log.h"

namespace eng {

SdlGamepads::~SdlGamepads() {
  // Controllers are closed before their subsystem is given up, since quitting it first could leave
  // these handles dangling.
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepads::open() {
  if (started_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    logErrorf("gamepads: none (%s)", SDL_GetError());
    return false;
  }
  started_ = true;
  return true;
}

std::optional<int> SdlGamepads::buttonCode(int sdlButton) {
  // Our numbering follows SDL's, so the code is the button's place in it.
  if (sdlButton < 0 || sdlButton >= kPadButtonCount || sdlButton >= SDL_CONTROLLER_BUTTON_MAX) return std::nullopt;
  return kPadFirst + sdlButton;
}

void SdlGamepads::stick(int& held, int value, int negativeButton, int positiveButton) {
  // Two thresholds keep a trembling stick from counting twice: readings of 17000, 12000, 17000
  // make one push, while 17000, 8000, 17000 make two. A jump from 17000 to -17000 with no reading
  // under 8192 in between counts nothing for the new side.
  if (std::abs(value) < kStickRest) {
    held = 0;
    return;
  }
  if (held != 0 || std::abs(value) < kStickPush) return;
  held = value < 0 ? -1 : 1;
  sink_(held < 0 ? negativeButton : positiveButton);
}

bool SdlGamepads::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      if (!started_) return true;
      // An added event carries a device index, but later events carry the instance id, so the id
      // is read from the opened controller and used as the map key.
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) {
        logErrorf("gamepads: cannot open one (%s)", SDL_GetError());
        return true;
      }
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (pads_.count(id) != 0) {
        SDL_GameControllerClose(c);  // told twice about one pad: it holds one reference already
        return true;
      }
      pads_[id].controller = c;
      logDebugf("gamepads: %s plugged in", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "a gamepad");
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto it = pads_.find(e.cdevice.which);
      if (it != pads_.end()) {
        SDL_GameControllerClose(it->second.controller);
        pads_.erase(it);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONUP:
      if (const auto code = buttonCode(e.cbutton.button); code && pads_.count(e.cbutton.which) != 0) sink_(*code);
      return true;
    case SDL_CONTROLLERBUTTONDOWN: return true;
    case SDL_CONTROLLERAXISMOTION: {
      const auto it = pads_.find(e.caxis.which);
      if (it == pads_.end()) return true;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        stick(it->second.stickX, e.caxis.value, kPadDpadLeft, kPadDpadRight);
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)  // SDL's y grows downwards
        stick(it->second.stickY, e.caxis.value, kPadDpadUp, kPadDpadDown);
      return true;
    }
    default: return false;
  }
}

}  // namespace eng
