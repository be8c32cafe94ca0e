#pragma once
// The desktop platform over SDL2: a window (resizable, F11 fullscreen) drawn by the SDL renderer, sound
// through SDL_mixer, vibration through SDL haptics, mouse, touch, keyboard and gamepads through SdlInput,
// and the frame as a step function. One frame: pump the window's events, count the
// real time since the last frame into fixed 1/60 s logic steps (StepClock: at most five a frame, a stall
// dropped rather than caught up; steps are offered in the background too, where the game's frame loop
// skips them), run the steps that are due without drawing, then draw the latest state
// once (the F3 statistics over it; nothing while minimised) and present. A frame that changes nothing
// that shows is neither drawn nor presented when only changes are drawn (redrawOnlyChanges), unless the
// window must be shown again (uncovered, resized, statistics switched, their figures changed). Pacing to
// the frame rate is waitForNextFrame's, outside the frame, so a browser's frame callback can drive the
// same frame; it sleeps, woken only to take in input.
//
// Going to the background pauses the mixer after the application has stopped, and resumes it before the
// application starts again: the desktop goes quiet, as a phone does.
//
// Ownership: owns the services (see PlatformServices), the mixer, the haptics and the input; the window
// view belongs to the director once start() hands it over, and goes when the director is reset.
#include <functional>
#include <memory>
#include <string>

#include "engine/backend/null/null_graphics.h"
#include "engine/backend/sdl/sdl_input.h"
#include "engine/backend/sdl/sdl_window_view.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/step_clock.h"

namespace eng {

class SdlAudio;
class SdlDevice;

struct SdlPlatformOptions {
  /// The window: title, size, fullscreen, renderer choice. Its files are found through the assets.
  SdlWindowOptions window;
  std::string storePath;  ///< empty: the user's data folder (defaultStorePath()); unused in a browser
  std::string assetsDir;  ///< empty: the usual search order
  std::string assetMarker = "MONTSERRAT-SEMIBOLD.TTF";  ///< a file the assets folder holds
  std::string writableDir;                              ///< empty: the folder of the default save file
  double framesPerSecond = 60;                          ///< what waitForNextFrame paces to
  int maxStepsPerFrame = StepClock::kMaxSteps;          ///< logic steps one frame may run
  /// 0: the logic steps follow real time (StepClock). N > 0: every frame runs exactly N steps, each asking
  /// beforeStep first as a headless run does (also while the game is stopped in the background), so a
  /// replay plays the same steps as headless, N times as fast as real time at 60 frames a second.
  int stepsPerFrame = 0;
  /// Draw only where the picture changed since the last frame, and neither draw nor present a frame
  /// that changes nothing: a still screen then costs what an idle program costs. For a window whose
  /// picture stays as drawn from frame to frame (a browser's canvas that preserves its buffer), or with
  /// keepPicture.
  bool redrawOnlyChanges = false;
  /// Draw the frames into a picture of our own that stays from frame to frame, copied to the window
  /// whole when it is shown (SdlRenderer::setKeepPicture): a desktop window's buffers are swapped when
  /// presented and may be lost (uncovered), so this is what lets it draw only what changed. The
  /// statistics (F3) are drawn over the copy, never into the picture.
  bool keepPicture = false;
  /// How a vibration is shown without a motor; empty: the picture shakes in the window (View::shake).
  std::function<void(float seconds)> shakeWithoutMotor;
};

class SdlPlatform final : public Platform {
 public:
  /// Finds the assets; nothing is opened before start().
  explicit SdlPlatform(SdlPlatformOptions options = {});
  ~SdlPlatform() override;

  // ---- Platform ------------------------------------------------------------------------------------
  [[nodiscard]] bool assetsFound() const override { return services_.assetsFound(); }
  [[nodiscard]] std::vector<std::string> searchedFolders() const override { return services_.searchedFolders(); }
  /// Opens the window, then the mixer, the haptics and the store. A machine without a display fails at
  /// the window, with a hint to use --headless or xvfb-run, having touched no sound device and made no
  /// file; a store path the store refuses fails it with the store's reason.
  bool start(std::string* error) override;
  [[nodiscard]] bool storeRefused() const override { return !services_.storeRefusal().empty(); }
  bool runFrame(const StepHook& beforeStep) override;
  /// Sleeps until the next frame of framesPerSecond is due, taking in input as it comes (it reaches the
  /// game with the next frame's steps); after falling behind it does not sprint.
  void waitForNextFrame() override;
  [[nodiscard]] bool isInteractive() const override { return true; }
  /// The window's device; a null device once the window is gone.
  [[nodiscard]] GraphicsDevice& graphics() override;
  bool screenshot(const std::string& path) override;
  [[nodiscard]] RecordingAudio& audio() override { return services_.audio(); }
  [[nodiscard]] RecordingDevice& device() override { return services_.device(); }
  [[nodiscard]] HostBridge& host() override { return services_.host(); }
  [[nodiscard]] KeyValueStore& store() override { return services_.store(); }
  [[nodiscard]] AssetLocator& assets() override { return services_.assets(); }

  // ---- The desktop's own ---------------------------------------------------------------------------
  /// The window it opened (the view its input maps through; the director owns it), or null before start()
  /// or once the view was taken back (setView(nullptr)).
  [[nodiscard]] SdlWindowView* window() const;
  [[nodiscard]] SdlInput& input() { return input_; }
  /// Frames drawn and presented so far (not those left out as unchanged, see redrawOnlyChanges).
  [[nodiscard]] long framesShown() const { return shown_; }

 protected:
  void onEnteredBackground() override;
  void onEnteringForeground() override;

 private:
  [[nodiscard]] static double now();
  /// Runs `steps` logic steps without drawing; false when beforeStep stopped the run.
  bool runSteps(int steps, double step, const StepHook& beforeStep);
  void drawFrame(double frameStart);

  SdlPlatformOptions options_;
  PlatformServices services_;
  std::unique_ptr<SdlAudio> mixer_;
  std::unique_ptr<SdlDevice> haptics_;
  SdlInput input_{*this};
  StepClock clock_;
  NullGraphics noWindow_;
  double nextFrame_ = 0;
  long shown_ = 0;
};

}  // namespace eng
