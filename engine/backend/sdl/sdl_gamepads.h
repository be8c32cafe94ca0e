#pragma once
// Gamepads through SDL's game controller API, plugged in and out while the game runs: every controller
// SDL reports is opened as it arrives (those present at the start arrive too) and closed when it goes. A
// button reaches the game once, when it is released, as its engine code (keys.h); the left stick pushed
// past half way in a direction is that direction's D-pad button, once, and counts again only after it has
// come back near the middle.
//
// Ownership: owns the game controller subsystem it started and the controllers it opened; the sink is
// the caller's and must outlive it.
#include <SDL2/SDL.h>

#include <functional>
#include <map>
#include <optional>

namespace eng {

class SdlGamepads {
 public:
  /// Receives each button as its engine code (kPadA...).
  using Sink = std::function<void(int button)>;

  explicit SdlGamepads(Sink sink) : sink_(std::move(sink)) {}
  ~SdlGamepads();
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  /// Starts SDL's game controller subsystem (once); false, with a log line, where it cannot start: the
  /// game then plays without gamepads.
  bool open();
  /// Takes the controller events (added, removed, buttons, axes); false for any other event.
  bool handle(const SDL_Event& e);
  /// Controllers open now.
  [[nodiscard]] std::size_t count() const { return pads_.size(); }

  /// The engine code of an SDL game controller button, nullopt for one SDL does not name.
  [[nodiscard]] static std::optional<int> buttonCode(int sdlButton);
  /// How far (of 32767) the stick must go to count as a push, and how near the middle it must come back.
  static constexpr int kStickPush = 16384;
  static constexpr int kStickRest = 8192;

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    int stickX = 0;  // -1, 0, +1: the direction last counted, until the stick rests again
    int stickY = 0;
  };
  void stick(int& held, int value, int negativeButton, int positiveButton);

  Sink sink_;
  bool started_ = false;
  std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace eng
