#include "engine/backend/sdl/sdl_platform.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_device.h"
#include "engine/core/director.h"
#include "engine/core/view.h"
#include "engine/services/key_value_store.h"

namespace eng {
namespace {
bool named(const char* variable) {
  const char* v = SDL_getenv(variable);
  return v && *v;
}

// A window needs a display the environment names (X11 or Wayland), or a video driver asked for by name.
// Without one SDL would only probe its way to a failure, and some of its drivers complain on the way.
bool displayNamed() { return named("DISPLAY") || named("WAYLAND_DISPLAY") || named("SDL_VIDEODRIVER"); }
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
      *error = "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set); run with --headless, "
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

  mixer_ = std::make_unique<SdlAudio>(resolve);
  haptics_ = std::make_unique<SdlDevice>(options_.writableDir);
  PlatformServices::Outputs outputs;
  outputs.audio = mixer_.get();
  outputs.device = haptics_.get();
  services_.install(options_.storePath.empty() ? defaultStorePath() : options_.storePath, outputs);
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
  // Steps come in the background too: the game's frame loop skips them (its time stands still), but
  // whoever drives the run still counts them, so a replay's foreground after a background comes.
  const int steps = clock_.due(start, step, true);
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
  d->drawScene();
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

std::optional<bool> SdlPlatform::askYesNo(const std::string& title, const std::string& question) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
  };
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.title = title.c_str();
  box.message = question.c_str();
  box.numbuttons = 2;
  box.buttons = buttons;
  int chosen = 0;
  return SDL_ShowMessageBox(&box, &chosen) == 0 && chosen == 1;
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
