#pragma once
// The desktop Device: vibration through an SDL haptic device's rumble where the machine has one (every
// call is counted either way), a writable folder (the game's data folder beside its save file, or one
// given; made only when something is written there), and URLs opened with the desktop's handler.
//
// Ownership: owns the haptic device it opens. The program installs a non-owning pointer in
// eng::services() and removes it before destroying this.
#include <SDL2/SDL.h>

#include <cstddef>
#include <functional>
#include <string>

#include "engine/services/device.h"

namespace eng {

class SdlDevice final : public Device {
 public:
  /// `writableDir` empty: the folder of the default save file (in a browser, SDL's preference folder for
  /// org and app). A '/' is appended when missing.
  explicit SdlDevice(std::string writableDir = {}, const std::string& org = "marblesort",
                     const std::string& app = "marblesort");
  ~SdlDevice() override;
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  /// Rumbles the first haptic device for `seconds` if there is one, else hands the vibration to the
  /// stand-in (a shake of the screen, say); always counted.
  void vibrate(float seconds) override;
  /// What stands in for a vibration on a machine with no motor.
  void setWithoutMotor(std::function<void(float seconds)> standIn) { withoutMotor_ = std::move(standIn); }
  [[nodiscard]] std::string writablePath() const override { return writable_; }
  /// SDL_OpenURL; a failure is logged.
  void openUrl(std::string url) override;

  /// Number of vibrate() calls.
  [[nodiscard]] std::size_t vibrationCount() const { return vibrations_; }
  /// True when a rumble-capable haptic device was found.
  [[nodiscard]] bool hasRumble();

 private:
  void openHaptic();

  std::string writable_;
  std::size_t vibrations_ = 0;
  SDL_Haptic* haptic_ = nullptr;
  std::function<void(float)> withoutMotor_;
  bool hapticTried_ = false;
  bool ownsHapticSubsystem_ = false;
};

}  // namespace eng
