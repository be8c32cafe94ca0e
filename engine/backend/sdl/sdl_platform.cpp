#include "engine/backend/sdl/sdl_platform.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_device.h"
#include "engine/core/director.h"
#include "engine/core/view.h"
#include "engine/services/key_value_store.h"
#ifndef __EMSCRIPTEN__
#include "engine/services/sqlite_store.h"
#endif

namespace eng {
namespace {
std::string storePathOr(const std::string& given) {
#ifdef __EMSCRIPTEN__
  return given;  // the page keeps its values in localStorage, not in a file
#else
  return given.empty() ? defaultStorePath() : given;
#endif
}

// A window needs a display the environment names (X11 or Wayland), or a video driver asked for by name.
// Without one SDL would only probe its way to a failure, and some of its drivers complain on the way. A
// browser page always has its canvas.
bool displayNamed() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  const auto named = [](const char* variable) {
    const char* v = SDL_getenv(variable);
    return v && *v;
  };
  return named("DISPLAY") || named("WAYLAND_DISPLAY") || named("SDL_VIDEODRIVER");
#endif
}
}  // namespace

SdlPlatform::SdlPlatform(SdlPlatformOptions options)
    : options_(std::move(options)),
      services_(options_.assetsDir, options_.assetMarker),
      clock_(options_.maxStepsPerFrame) {}

SdlPlatform::~SdlPlatform() {
  setApplication(nullptr);
  setView(nullptr);
  Director::reset();  // the window goes with the view
  View::setFactory(nullptr);
  services_.uninstall();
  haptics_.reset();
  mixer_.reset();
}

bool SdlPlatform::start(std::string* error) {
  if (!displayNamed()) {
    if (error)
      *error =
          "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set); run with --headless, "
          "or under xvfb-run";
    return false;
  }
  const auto resolve = [this](const std::string& name) { return services_.assets().path(name); };
  SdlWindowOptions wo = options_.window;
  wo.resolve = resolve;
  installSdlViewFactory(wo);
  // The window opens first, before the launch: a machine without a display fails at once, with one line
  // and before any sound device is tried or any file made (the store, the writable folder). The launch
  // finds the director's view in place and keeps it.
  auto view = View::create(wo.title);
  if (!view) {
    if (error) *error = sdlViewError();
    View::setFactory(nullptr);
    return false;
  }
  // The director owns the window; the input maps through it and the frames draw and show it.
  setView(view.get());
  Director::getInstance()->setView(std::move(view));
  input_.openGamepads();

  mixer_ = std::make_unique<SdlAudio>(resolve);
  haptics_ = std::make_unique<SdlDevice>(options_.writableDir);
  // A desktop or a browser has no vibration motor: the player sees the screen shake instead.
  if (options_.shakeWithoutMotor) {
    haptics_->setWithoutMotor(options_.shakeWithoutMotor);
  } else {
    haptics_->setWithoutMotor([this](float seconds) {
      if (View* v = this->view()) v->shake(time(), seconds);
    });
  }
  PlatformServices::Outputs outputs;
  outputs.audio = mixer_.get();
  outputs.device = haptics_.get();
  if (!services_.install(storePathOr(options_.storePath), outputs)) {
    if (error) *error = services_.storeRefusal();
    return false;
  }
  return true;
}

double SdlPlatform::now() {
  static const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<double>(SDL_GetPerformanceCounter()) / freq;
}

bool SdlPlatform::runFrame(const StepHook& beforeStep) {
  if (!input_.pump(window())) return false;
  Director* d = Director::getInstance();
  const double start = now();
  if (!clock_.started()) nextFrame_ = start + 1.0 / std::max(1.0, options_.framesPerSecond);
  const double step = d->getAnimationInterval() > 0 ? d->getAnimationInterval() : kStep;
  // Steps come in the background too: the game's frame loop skips them (its time stands still), but each
  // asks beforeStep, so whoever drives the run still counts them (a replay's foreground after a background
  // comes), as headless.
  const int steps = options_.stepsPerFrame > 0 ? options_.stepsPerFrame : clock_.due(start, step, true);
  if (!runSteps(steps, step, beforeStep)) return false;
  drawFrame(start);
  return true;
}

bool SdlPlatform::runSteps(int steps, double step, const StepHook& beforeStep) {
  Director* d = Director::getInstance();
  const bool drawOn = d->isDrawEnabled();
  // Only the last state is shown: the steps themselves don't draw.
  d->setDrawEnabled(false);
  bool goOn = true;
  for (int i = 0; i < steps && goOn; ++i) {
    goOn = !beforeStep || beforeStep(d->time());
    if (goOn) d->stepFrame(step);
  }
  d->setDrawEnabled(drawOn);
  return goOn;
}

void SdlPlatform::drawFrame(double frameStart) {
  Director* d = Director::getInstance();
  SdlWindowView* w = window();
  if (!w || !d->isDrawEnabled() || w->isMinimised()) return;
  SdlRenderer& r = w->graphics().sdlRenderer();
  const bool stats = d->isDisplayStats();
  r.setKeepPicture(options_.keepPicture);
  // The statistics are drawn over the window after the frame: without a kept picture they would stay in
  // the window's own, so it is then drawn whole.
  r.setRedrawOnlyChanges(options_.redrawOnlyChanges && (options_.keepPicture || !stats));
  d->drawScene();
  const bool asked = w->takeShowRequest();
  bool show = r.lastFrameDrawn() || asked;
  if (stats) show = w->stats().frame(now(), now() - frameStart, d->nodeCount()) || show;
  if (!show) return;  // the window shows this picture already
  r.showKeptPicture();
  if (stats) w->stats().draw(w->graphics().sdl());
  w->present();
  ++shown_;
}

void SdlPlatform::waitForNextFrame() {
  const double frame = 1.0 / std::max(1.0, options_.framesPerSecond);
  for (double wait = nextFrame_ - now(); wait > 0 && input_.wait(wait, window());) wait = nextFrame_ - now();
  nextFrame_ += frame;
  if (nextFrame_ < now() - frame) nextFrame_ = now() + frame;  // fell behind: don't sprint to catch up
}

SdlWindowView* SdlPlatform::window() const { return dynamic_cast<SdlWindowView*>(view()); }

GraphicsDevice& SdlPlatform::graphics() {
  if (SdlWindowView* w = window()) return w->graphics();
  return noWindow_;
}

bool SdlPlatform::screenshot(const std::string& path) {
  SdlWindowView* w = window();
  return w && w->graphics().captureScene(path);
}

void SdlPlatform::onEnteredBackground() {
  if (mixer_) mixer_->pauseAll();
}

void SdlPlatform::onEnteringForeground() {
  if (mixer_) mixer_->resumeAll();
}

}  // namespace eng
