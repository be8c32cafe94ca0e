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
  Director::getInstance()->setOpenGLView(std::move(view));
  input_.openGamepads();

  mixer_ = std::make_unique<SdlAudio>(resolve);
  haptics_ = std::make_unique<SdlDevice>(options_.writableDir);
  // A desktop or a browser has no vibration motor: the player sees the screen shake instead.
  if (options_.shakeWithoutMotor) {
    haptics_->setWithoutMotor(options_.shakeWithoutMotor);
  } else {
    haptics_->setWithoutMotor([](float seconds) {
      Director* d = Director::getInstance();
      if (View* v = d->getOpenGLView()) v->shake(d->time(), seconds);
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
  if (!input_.pump()) return false;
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
    if (goOn) d->mainLoop(step);
  }
  d->setDrawEnabled(drawOn);
  return goOn;
}

void SdlPlatform::drawFrame(double frameStart) {
  Director* d = Director::getInstance();
  SdlWindowView* w = window();
  if (!w || !d->isDrawEnabled() || w->isMinimised()) return;
  SdlRenderer& r = w->graphics().sdlRenderer();
  // The statistics change every frame, and are drawn over the scene after it.
  r.setRedrawOnlyChanges(options_.redrawOnlyChanges && !d->isDisplayStats());
  d->drawScene();
  if (!r.lastFrameDrawn()) return;  // the window shows this picture already
  if (d->isDisplayStats()) {
    w->stats().frame(now(), now() - frameStart, d->nodeCount());
    w->stats().draw(w->graphics().sdl());
  }
  w->present();
  ++shown_;
}

void SdlPlatform::waitForNextFrame() {
  const double frame = 1.0 / std::max(1.0, options_.framesPerSecond);
  const double wait = nextFrame_ - now();
  if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
  nextFrame_ += frame;
  if (nextFrame_ < now() - frame) nextFrame_ = now() + frame;  // fell behind: don't sprint to catch up
}

SdlWindowView* SdlPlatform::window() const {
  return dynamic_cast<SdlWindowView*>(Director::getInstance()->getOpenGLView());
}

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
