#pragma once
// Platform: the one shape every platform the game runs on has (a desktop window, a headless batch run, a
// browser page). It owns what the engine needs from the machine and puts it in place for the
// game:
//   clock     the logic steps at a fixed 1/60 s; the platform decides how its own time maps to steps (a
//             window accumulates real time, headless takes one step a frame)
//   graphics  the GraphicsDevice and Renderer the director draws with, and screenshots of the frame
//   services  audio and device (recorded on every platform, passed on to the real ones where there are
//             any), the key-value store, the host bridge, the asset lookup (see PlatformServices)
//   input     everything that reaches the game enters through the PlatformInput calls it inherits
// A program drives it one frame at a time, so the frame can be called from a loop, by a headless clock
// or by a browser's frame callback:
//     if (!platform.start(&error)) ...;  platform.launch(app);
//     while (platform.runFrame(beforeStep)) platform.waitForNextFrame();
//
// Ownership: a platform owns its services, its graphics device and its input source, and is not
// copyable. The director owns the view once the platform hands it over, and the platform hands the same
// view to its input (setView), since a platform makes the view it shows the game in; the application is
// the program's, and must outlive the frames it is launched for.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/platform_input.h"

namespace eng {

class Application;
class AssetLocator;
class GraphicsDevice;
class HostBridge;
class KeyValueStore;
class RecordingAudio;
class RecordingDevice;

class Platform : public PlatformInput {
 public:
  /// Called before each logic step with the game time it steps from; false stops the run before it.
  using StepHook = std::function<bool(double gameTime)>;
  /// The fixed logic step, in seconds.
  static constexpr double kStep = 1.0 / 60.0;

  ~Platform() override = default;

  // ---- Start and launch ----------------------------------------------------------------------------
  /// False when the assets folder was not found (searchedFolders() says where it looked).
  [[nodiscard]] virtual bool assetsFound() const = 0;
  [[nodiscard]] virtual std::vector<std::string> searchedFolders() const = 0;
  /// Opens what the game is shown in (the window). False, with a one-line message for a person in
  /// `error`, when it cannot be opened; the platform is then not usable.
  virtual bool start(std::string* error) = 0;
  /// True when start() failed because the store's path was refused (not a save file of ours): the program
  /// then stops with exit 2, as for a bad option, and the path is left untouched.
  [[nodiscard]] virtual bool storeRefused() const = 0;
  /// Runs the application's launch (context attributes, then launch finished) and sends it the
  /// lifecycle changes from now on. Returns what the launch returned.
  bool launch(Application& app);

  // ---- Frames ----------------------------------------------------------------------------------------
  /// One frame: takes in the input that arrived, runs the logic steps that are due (calling beforeStep
  /// before each), draws the latest state once and shows it. Steps are due whether or not the game runs:
  /// in the background beforeStep is still called for each, and the director's frame loop skips it (game
  /// time stands still), so whoever counts the steps keeps a clock that runs on. False when the run should end: the
  /// person closed the window, or beforeStep said stop (that step is not run and nothing more is drawn).
  virtual bool runFrame(const StepHook& beforeStep) = 0;
  /// Waits until the next frame is due (a window sleeps to its frame rate); returns at once where
  /// nothing paces the frames (headless) or where the caller is called back per frame (a browser).
  virtual void waitForNextFrame() = 0;
  /// Game time: seconds of logic steps run since start.
  [[nodiscard]] double time() const;
  /// True when a person can give input (a window); a run without one ends when its input runs out.
  [[nodiscard]] virtual bool isInteractive() const = 0;

  // ---- Graphics ----------------------------------------------------------------------------------------
  /// The device the director draws with (valid from start() until the view goes away).
  [[nodiscard]] virtual GraphicsDevice& graphics() = 0;
  /// Draws the running scene once and saves it as PNG; false where nothing can be drawn or written.
  virtual bool screenshot(const std::string& path) = 0;
  /// Design point (origin bottom left) to window pixels (origin top left) through the view the input maps
  /// through; unchanged without one.
  [[nodiscard]] Vec2 designToWindow(Vec2 design) const;

  // ---- Services (valid from start() on) -----------------------------------------------------------
  /// The game's audio: every call recorded, and played where the platform has sound.
  [[nodiscard]] virtual RecordingAudio& audio() = 0;
  /// The game's device: every call recorded, and passed on where the platform has a real one.
  [[nodiscard]] virtual RecordingDevice& device() = 0;
  [[nodiscard]] virtual HostBridge& host() = 0;
  [[nodiscard]] virtual KeyValueStore& store() = 0;
  [[nodiscard]] virtual AssetLocator& assets() = 0;

 protected:
  Platform() = default;
};

}  // namespace eng
