#include "engine/core/screenshot.h"

#include <filesystem>
#include <system_error>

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
  // The writable folder is made when the first file goes into it, not when the game starts.
  std::error_code ec;
  if (const std::filesystem::path folder = std::filesystem::path(path).parent_path(); !folder.empty())
    std::filesystem::create_directories(folder, ec);
  return shooter()(path);
}

}  // namespace eng
