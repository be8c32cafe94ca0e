/*
 * Holds one process-wide capture function and forwards calls to it; while none is set, capturing
 * logs an error and returns false.
 */
#include "engine/core/screenshot.h"

#include "engine/core/log.h"

namespace eng {
namespace {
Screenshotter& shooter() {
  static Screenshotter s;
  return s;
}
}  // namespace

void setScreenshotter(Screenshotter s) { shooter() = std::move(s); }

bool captureScreen(const std::string& path) {
  if (!shooter()) {
    logLine(LogLevel::Error, "captureScreen: this backend cannot draw");
    return false;
  }
  return shooter()(path);
}

}  // namespace eng
