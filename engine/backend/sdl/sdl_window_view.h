#pragma once
// The desktop window behind the engine's view: an SDL window (resizable, F11 fullscreen) with its
// renderer, accelerated where the machine has one and software otherwise. The frame size follows the
// window, so the view's exact-fit mapping holds at any size.
//
// Ownership: the view owns the window, its SdlGraphics (which owns the renderer) and the statistics
// display drawn with that renderer (released before the renderer goes). The director owns
// the view once it is handed over; while a view is the director's graphics source it must outlive every
// frame drawn with it.
#include <memory>
#include <string>
#include <utility>

#include "engine/backend/sdl/sdl_graphics.h"
#include "engine/backend/sdl/sdl_stats.h"
#include "engine/core/view.h"

namespace eng {

struct SdlWindowOptions {
  std::string title = "Marble Sort";
  int width = 0;               ///< window pixels; 0 (with height 0): a phone's 9:16, as tall as the desktop allows
  int height = 0;              ///< window pixels
  bool fullscreen = false;     ///< start in desktop fullscreen
  bool forceSoftware = false;  ///< skip the accelerated renderers
  bool vsync = false;          ///< ask the renderer to wait for the display's refresh
  /// Draw in the display's own pixels where they are smaller than window pixels (a browser's device pixel
  /// ratio): the drawable is then larger than the window, and input stays in window pixels.
  bool highDpi = false;
  /// The window's icon, an image asset; empty: none (the window manager's own).
  std::string icon;
  /// Finds asset files for textures and fonts; empty: eng::services().assets().
  SdlGraphics::PathResolver resolve;
};

class SdlWindowView final : public View {
 public:
  /// Opens the window. Null on failure, with a one-line message for a person in `error` (no display:
  /// suggests --headless or xvfb-run). Starts the SDL video subsystem if it is not running.
  static std::unique_ptr<SdlWindowView> open(const SdlWindowOptions& options, std::string* error);
  ~SdlWindowView() override;
  SdlWindowView(const SdlWindowView&) = delete;
  SdlWindowView& operator=(const SdlWindowView&) = delete;

  [[nodiscard]] SDL_Window* window() const { return window_; }
  [[nodiscard]] SdlGraphics& graphics() { return *graphics_; }
  /// The statistics display (F3) drawn over this window's frames.
  [[nodiscard]] SdlStats& stats() { return stats_; }
  /// True while the window is minimised (nothing is worth drawing).
  [[nodiscard]] bool isMinimised() const;
  /// Switches between a window and desktop fullscreen (F11). Where no window manager looks after the
  /// window (a bare X server), asking for fullscreen changes nothing on screen while SDL believes the window
  /// is display-sized; there the window itself is made borderless and as large as its display instead.
  void toggleFullscreen();
  [[nodiscard]] bool isFullscreen() const;
  /// Reads the window's current size into the frame size.
  void syncPixelSize();
  /// Shows the frame drawn since the last present.
  void present();
  /// The window must be shown again though nothing in its frame changed: it was uncovered, restored or
  /// resized, or its statistics came or went. Where frames are kept (SdlRenderer::setKeepPicture) the kept
  /// picture is then put on the window and presented.
  void requestShow() { showRequested_ = true; }
  /// Whether a show was asked for since the last call.
  [[nodiscard]] bool takeShowRequest() { return std::exchange(showRequested_, false); }

 private:
  SdlWindowView(SDL_Window* w, std::unique_ptr<SdlGraphics> g, bool ownsVideo);

  /// True when something draws a frame around our (bordered) window: a window manager is there.
  [[nodiscard]] bool isManaged() const;

  SDL_Window* window_;
  std::unique_ptr<SdlGraphics> graphics_;
  bool coversDisplay_ = false;  // fullscreen done by hand: borderless and display-sized
  SDL_Rect windowed_{0, 0, 0, 0};
  SdlStats stats_;
  bool ownsVideo_;
  bool showRequested_ = false;
};

/// Makes View::create(name) open an SdlWindowView with `options`, titled `name` when it is not empty.
/// The view it makes also becomes the
/// director's graphics device and the screenshot service (both undone when it is destroyed). When the
/// window cannot be opened, View::create() returns null and sdlViewError() says why.
void installSdlViewFactory(const SdlWindowOptions& options);
/// The message of the last failed View::create() through the SDL factory; empty after a success.
[[nodiscard]] const std::string& sdlViewError();

}  // namespace eng
