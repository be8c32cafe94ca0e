/*
 * Opens an SDL window with its renderer, wraps both in a view and ties that view into the engine.
 * open() builds in a fixed order, video subsystem, window, renderer, graphics, and when a step
 * fails it undoes the earlier ones before it reports. installSdlViewFactory() registers a factory
 * around open() and makes each view it opens the director's graphics source and the screenshot
 * target. The view installed last and the last error text are kept in function-local statics; the
 * destructor consults the first to know whether the engine hooks are its own to remove.
 */
#include "engine/backend/sdl/sdl_window_view.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/screenshot.h"
#include "engine/services/asset_locator.h"
#include "engine/services/services.h"

namespace eng {
namespace {
std::string& lastError() {
  static std::string e;
  return e;
}

// The view whose graphics the factory installed, so only that one undoes it.
SdlWindowView*& installedView() {
  static SdlWindowView* v = nullptr;
  return v;
}

// A phone's 9:16 window, as tall as the desktop comfortably allows: nine tenths of the usable height of the
// first display (432 x 768 when the display cannot say).
SDL_Point phoneShapedWindow() {
  // With a usable height of 1040 the window becomes 936 high and 526 wide. Where that is wider
  // than the display, the width is capped and the height recomputed from it: 500 usable pixels
  // across give 500 x 888, and this cap also overrides the minimum height of 320.
  SDL_Rect usable{0, 0, 0, 0};
  int h = 768;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) h = std::max(320, usable.h * 9 / 10);
  int w = h * 9 / 16;
  if (usable.w > 0 && w > usable.w) {
    w = usable.w;
    h = w * 16 / 9;
  }
  return {w, h};
}

void applyContextAttributes() {
  const ContextAttributes a = View::contextAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
#ifdef __EMSCRIPTEN__
  // In a page the context is a canvas the browser composites: an opaque one without a depth buffer (the
  // 2D renderer uses neither) saves the browser blending and clearing a full-window layer every frame.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
#endif
}

// The picture the window manager shows for the window (its title bar, the task switcher).
void setIcon(SDL_Window* w, const std::string& path) {
  SDL_Surface* icon = path.empty() ? nullptr : IMG_Load(path.c_str());
  if (!icon) {
    logWarningf("window: no icon (%s)", path.empty() ? "no such asset" : IMG_GetError());
    return;
  }
  SDL_SetWindowIcon(w, icon);
  // SDL keeps its own copy of the icon, so the surface can be freed at once.
  SDL_FreeSurface(icon);
}
}  // namespace

std::unique_ptr<SdlWindowView> SdlWindowView::open(const SdlWindowOptions& o, std::string* error) {
  const auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return std::unique_ptr<SdlWindowView>();
  };
  bool ownsVideo = false;
  // Only a subsystem started here is shut down again, by the failure paths below or later by the
  // destructor; one that was already running belongs to somebody else.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return fail(
          strformat("cannot open a window (%s): no display? run with --headless, or under xvfb-run", SDL_GetError()));
    ownsVideo = true;
  }
  // With no display SDL quietly falls back to drivers that show nothing; only take those when asked to.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) && (!asked || !*asked)) {
    if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("cannot open a window: no display found; run with --headless, or under xvfb-run");
  }
  // SDL reads these attributes when a window and its context are created, so they have to be set
  // before SDL_CreateWindow.
  applyContextAttributes();
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  // Both sides must be positive to count: a width of 400 with height 0 still gives the phone
  // shape.
  const SDL_Point size = o.width > 0 && o.height > 0 ? SDL_Point{o.width, o.height} : phoneShapedWindow();
  SDL_Window* w =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
  if (!w) {
    // The message is composed before the clean-up, since further SDL calls may replace the error
    // string.
    std::string msg =
        strformat("cannot open a window (%s): no display? run with --headless, or under xvfb-run", SDL_GetError());
    if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(msg);
  }
  SDL_Renderer* r = nullptr;
  const Uint32 vsync = o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  if (!o.forceSoftware) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | vsync);
  // This serves both forceSoftware and a machine where no accelerated renderer could be made. The
  // vsync flag is not passed on here.
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!r) {
    std::string msg = strformat("cannot draw in the window: %s", SDL_GetError());
    SDL_DestroyWindow(w);
    if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(msg);
  }
  SdlGraphics::PathResolver resolve = o.resolve;
  // services() is asked at each lookup, not when the resolver is made.
  if (!resolve) resolve = [](const std::string& name) { return services().assets().path(name); };
  // The icon has to be resolved before the next statement moves the resolver into the graphics.
  if (!o.icon.empty()) setIcon(w, resolve(o.icon));
  auto g = std::make_unique<SdlGraphics>(r, std::move(resolve));
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<SdlWindowView> v(new SdlWindowView(w, std::move(g), ownsVideo));
  v->syncPixelSize();
  return v;
}

SdlWindowView::SdlWindowView(SDL_Window* w, std::unique_ptr<SdlGraphics> g, bool ownsVideo)
    : View(Size{}), window_(w), graphics_(std::move(g)), ownsVideo_(ownsVideo) {}

SdlWindowView::~SdlWindowView() {
  // A view opened directly through open(), or one since replaced by a newer factory view, leaves
  // the hooks alone. The director's graphics are cleared only if they are still this view's, so a
  // device set by other code stays.
  if (installedView() == this) {
    installedView() = nullptr;
    if (Director::getInstance()->graphics() == graphics_.get()) Director::getInstance()->setGraphics(nullptr);
    setScreenshotter({});
  }
  stats_.release();
  // The renderer goes before the window it draws in, and the video subsystem goes last because
  // both depend on it.
  graphics_.reset();
  SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// This is the size in window units, not the drawable's: with highDpi the drawable may have more
// pixels, while the frame size stays in the units input uses.
void SdlWindowView::syncPixelSize() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  setPixelSize({static_cast<float>(w), static_cast<float>(h)});
}

bool SdlWindowView::isMinimised() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }

// SDL_WINDOW_FULLSCREEN_DESKTOP is made of several bits, one of them shared with ordinary
// fullscreen, so the masked value is compared with the whole constant instead of being tested for
// non-zero.
bool SdlWindowView::isFullscreen() const {
  return coversDisplay_ ||
         (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool SdlWindowView::isManaged() const {
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_BORDERLESS) return true;  // nothing to tell by: trust SDL
  int top = 0, left = 0, bottom = 0, right = 0;
  return SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0;
}

// Three cases in order: undo a cover made by hand, make one where no window manager answers, or
// else let SDL switch. The first must come first, because isFullscreen() is also true for a cover
// made by hand.
void SdlWindowView::toggleFullscreen() {
  if (coversDisplay_) {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    coversDisplay_ = false;
  } else if (!isFullscreen() && !isManaged()) {
    SDL_Rect display{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) {
      logWarningf("fullscreen: %s", SDL_GetError());
      return;
    }
    // The position and size are saved before the border goes and the window grows; they are what
    // the next toggle restores.
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    coversDisplay_ = true;
  } else if (SDL_SetWindowFullscreen(window_, isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    logWarningf("fullscreen: %s", SDL_GetError());
  }
  syncPixelSize();
  requestShow();
}

void SdlWindowView::present() { SDL_RenderPresent(graphics_->sdl()); }

void installSdlViewFactory(const SdlWindowOptions& options) {
  View::setFactory([options](const std::string& name) -> std::unique_ptr<View> {
    // The options are captured by value and copied again for each view, so a title given for one
    // view does not carry over to the next.
    SdlWindowOptions o = options;
    if (!name.empty()) o.title = name;
    std::string error;
    auto v = SdlWindowView::open(o, &error);
    // This is stored on success too, when the text is empty, which clears an earlier failure.
    lastError() = error;
    if (!v) return nullptr;
    installedView() = v.get();
    SdlGraphics* g = &v->graphics();
    Director::getInstance()->setGraphics(g);
    // The lambda holds a plain pointer to the graphics, which is why the destructor removes the
    // screenshotter before it releases them.
    setScreenshotter([g](const std::string& path) { return g->captureScene(path); });
    return v;
  });
}

const std::string& sdlViewError() { return lastError(); }

}  // namespace eng
