#include "engine/backend/sdl/sdl_device.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#ifndef __EMSCRIPTEN__
#include "engine/services/sqlite_store.h"
#endif

namespace eng {

namespace {
// The game's own data folder, beside its save file. It is not made here: a folder appears on the player's
// disk only when something is written into it (the save file, a screenshot). A page keeps SDL's
// preference folder, which lives in the page's memory.
std::string dataFolder(const std::string& org, const std::string& app) {
#ifdef __EMSCRIPTEN__
  std::string folder;
  if (char* p = SDL_GetPrefPath(org.c_str(), app.c_str())) {
    folder = p;
    SDL_free(p);
  } else {
    logErrorf("device: no writable folder (%s); using the current one", SDL_GetError());
    folder = "./";
  }
  return folder;
#else
  (void)org;
  (void)app;
  return std::filesystem::path(defaultStorePath()).parent_path().string();
#endif
}
}  // namespace

SdlDevice::SdlDevice(std::string writableDir, const std::string& org, const std::string& app)
    : writable_(std::move(writableDir)) {
  if (writable_.empty()) writable_ = dataFolder(org, app);
  if (writable_.back() != '/') writable_ += '/';
}

SdlDevice::~SdlDevice() {
  if (haptic_) SDL_HapticClose(haptic_);
  if (ownsHapticSubsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlDevice::openHaptic() {
  // Opened on first use: most desktops have no rumble, and probing costs a device scan.
  if (hapticTried_) return;
  // Set before the search, so a machine with no motor is scanned once, not on every vibrate().
  hapticTried_ = true;
  if (!SDL_WasInit(SDL_INIT_HAPTIC)) {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    ownsHapticSubsystem_ = true;
  }
  for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      haptic_ = h;
    } else if (h) {
      SDL_HapticClose(h);
    }
  }
}

bool SdlDevice::hasRumble() {
  openHaptic();
  return haptic_ != nullptr;
}

void SdlDevice::vibrate(float seconds) {
  ++vibrations_;
  openHaptic();
  // Written as a negation so that NaN is turned away as well as zero and negatives.
  if (!(seconds > 0)) return;
  if (!haptic_) {
    if (withoutMotor_) withoutMotor_(seconds);
    return;
  }
  // Capped at ten seconds: 0.25 gives 250 ms, 60 gives 10000.
  const auto ms = static_cast<Uint32>(std::lround(std::min(seconds, 10.f) * 1000.f));
  if (SDL_HapticRumblePlay(haptic_, 0.75f, ms) != 0) logErrorf("device: rumble failed: %s", SDL_GetError());
}

void SdlDevice::openUrl(std::string url) {
  if (SDL_OpenURL(url.c_str()) != 0) logErrorf("device: cannot open '%s': %s", url.c_str(), SDL_GetError());
}

}  // namespace eng
