#pragma once
// The host methods a desktop build offers in place of the phone activity's static methods, registered on
// the host bridge under the class the game looks them up by (its AppActivityClassName):
//   "exitpopup"            "()V"                     the quit prompt; Yes quits
//   "SaveImageAndroidJNI"  "(Ljava/lang/String;)V"   copies the named file from the writable directory to
//                                                     the user's pictures folder
//   "ShareImageAndroidJNI" "(Ljava/lang/String;)V"   opens the named file with the desktop's viewer
// The argument of the two image methods is a file name in the writable directory, never a path: a name
// with '/', '\' or ".." is refused with one log line. The prompt and the quitting come from the program
// (a message box in the windowed build, recording hooks in headless runs and tests), so nothing here knows
// the windowing library.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace eng {
class HostBridge;
}

struct DesktopHostHooks {
  /// Puts the quit prompt up; the prompt calls the continuation with the player's answer (true = Yes),
  /// now or later, or never. Without it the prompt is skipped and nothing quits.
  std::function<void(std::function<void(bool yes)> answer)> askQuit;
  /// Ends the program (after Yes).
  std::function<void()> quit;
};

/// Registers the three host methods on `host` under the class `hostClass`. The hooks are kept by the handlers.
void registerDesktopHost(eng::HostBridge& host, const std::string& hostClass, DesktopHostHooks hooks);

/// $XDG_PICTURES_DIR when set and not empty, else $HOME/Pictures; empty when neither can be formed.
[[nodiscard]] std::filesystem::path picturesDirectory();
/// True for a plain file name: not empty, no '/', '\' or "..", no NUL.
[[nodiscard]] bool isPlainFileName(std::string_view name);
/// "file://" and the absolute path, with everything but unreserved characters and '/' percent-encoded.
[[nodiscard]] std::string fileUrl(const std::filesystem::path& absolutePath);
