/*
 * Answers the game's host calls on the desktop: a quit request, saving an image and sharing one.
 * registerDesktopHost binds the handlers to the bridge; the image handlers take a bare file name
 * as first argument, resolve it inside the device's writable directory, then copy the file to the
 * pictures folder or open it as a file URL. Failures end in a log line and an early return, since
 * the handlers give no result back.
 */
#include "platform/desktop/desktop_host.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/device.h"
#include "engine/services/host_bridge.h"
#include "engine/services/services.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStringArg = "(Ljava/lang/String;)V";

// The named file in the writable directory, or empty (with a log line) when the name is not acceptable.
fs::path writableFile(const char* method, const std::vector<std::string>& args) {
  const std::string name = args.empty() ? std::string() : args.front();
  if (!isPlainFileName(name)) {
    eng::logErrorf("host: %s refused \"%s\": a file name is expected, not a path", method, name.c_str());
    return {};
  }
  return fs::path(eng::services().device().writablePath()) / name;
}

// "ScreenShot.png", then "ScreenShot (2).png", ...: saving again never overwrites an earlier picture.
fs::path freeName(const fs::path& dir, const fs::path& name) {
  fs::path candidate = dir / name;
  std::error_code ec;
  // If exists() fails it returns false, which ends the search, and the copy then reports the real
  // problem. Should every name up to "(9999)" be taken, the last one is returned although it
  // exists.
  for (int n = 2; fs::exists(candidate, ec) && n < 10000; ++n)
    candidate = dir / (name.stem().string() + " (" + std::to_string(n) + ")" + name.extension().string());
  return candidate;
}

void saveImage(const std::vector<std::string>& args) {
  const fs::path source = writableFile("SaveImageAndroidJNI", args);
  if (source.empty()) return;
  const fs::path dir = picturesDirectory();
  if (dir.empty()) {
    eng::logLine(eng::LogLevel::Error,
                 "host: SaveImageAndroidJNI: no pictures folder (neither XDG_PICTURES_DIR nor HOME is set)");
    return;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    eng::logErrorf("host: SaveImageAndroidJNI: cannot create %s: %s", dir.c_str(), ec.message().c_str());
    return;
  }
  const fs::path target = freeName(dir, source.filename());
  // With copy_options::none an existing target is an error, so a name taken since freeName looked
  // is logged and not overwritten.
  fs::copy_file(source, target, fs::copy_options::none, ec);
  if (ec) {
    eng::logErrorf("host: SaveImageAndroidJNI: cannot copy %s: %s", source.c_str(), ec.message().c_str());
    return;
  }
  eng::logf("host: saved %s", target.c_str());
}

void shareImage(const std::vector<std::string>& args) {
  const fs::path file = writableFile("ShareImageAndroidJNI", args);
  if (file.empty()) return;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    eng::logErrorf("host: ShareImageAndroidJNI: %s does not exist", file.c_str());
    return;
  }
  eng::services().device().openUrl(fileUrl(fs::absolute(file, ec)));
}

}  // namespace

bool isPlainFileName(std::string_view name) {
  if (name.empty()) return false;
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
  // Refuses ".." anywhere, so "a..b.png" is turned down too.
  return name.find("..") == std::string_view::npos;
}

fs::path picturesDirectory() {
  if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) return fs::path(xdg);
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / "Pictures";
  return {};
}

std::string fileUrl(const fs::path& absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // The bytes must be unsigned: a negative char would make c >> 4 a negative index into kHex. A
  // space (0x20) becomes "%20".
  for (const unsigned char c : absolutePath.string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

void registerDesktopHost(eng::HostBridge& host, const std::string& hostClass, DesktopHostHooks hooks) {
  host.registerMethod(hostClass, "exitpopup", "()V", [hooks = std::move(hooks)](const auto&) {
    if (!hooks.askQuit) return;
    // quit is copied into the callback, so the answer may come after this handler has returned.
    hooks.askQuit([quit = hooks.quit](bool yes) {
      if (yes && quit) quit();
    });
  });
  host.registerMethod(hostClass, "SaveImageAndroidJNI", kStringArg, saveImage);
  host.registerMethod(hostClass, "ShareImageAndroidJNI", kStringArg, shareImage);
}
