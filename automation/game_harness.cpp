/*
 * Runs the whole game in-process for scripted scenarios. The constructor builds the headless
 * platform, installs the push and ad services, registers the host methods and only then launches,
 * because the launch already uses them. Input methods hand an event to the platform and run one
 * frame, so that frame is over when they return. Globals, the director and the installed services
 * are shared by the whole process, so the destructor resets them and two harnesses must not
 * overlap.
 */
#include "automation/game_harness.h"

#include "app/game_application.h"
#include "engine/core/node_query.h"
#include "engine/core/view.h"
#include "engine/services/device.h"
#include "engine/services/host_bridge.h"
#include "engine/services/recording_audio.h"
#include "platform/ad_service.h"
#include "platform/desktop/desktop_host.h"
#include "platform/desktop/push_stand_in.h"
#include "platform/desktop/sim_ad_network.h"
#include "platform/obj_class.h"
#include "shell/globals.h"

GameHarness::GameHarness(Options options) : options_(std::move(options)) {
  // Every scenario starts as a fresh process would.
  resetGlobals();
  eng::HeadlessOptions h;
  h.windowSize = options_.window;
  h.storePath = options_.storePath;
  h.assetsDir = options_.assetsDir.empty() ? std::string(MARBLESORT_SOURCE_ASSETS) : options_.assetsDir;
  h.seed = options_.seed;
  platform_ = std::make_unique<eng::HeadlessPlatform>(h);
  push_ = std::make_unique<PushStandIn>();
  PushService::install(push_.get());
  // A service supplied by the test replaces the simulated network entirely: sim_ stays null and no
  // overlay handlers are set.
  if (options_.ads) {
    AdService::install(options_.ads);
  } else {
    sim_ = std::make_unique<SimAdNetwork>(static_cast<SimAdMode>(options_.simMode));
    AdService::install(sim_.get());
    sim_->attach();
    platform_->overlayTouch = [this](eng::EventDispatcher::TouchPhase phase, eng::Vec2 design) {
      return sim_->handleTouch(phase, design);
    };
    platform_->overlayKey = [this](int keyCode) { return sim_->handleKey(keyCode); };
  }
  // The desktop's host methods, with a quit prompt that only counts (nobody answers it here).
  registerDesktopHost(platform_->host(), AppActivityClassName,
                      DesktopHostHooks{[this](const std::function<void(bool)>&) { ++quitPrompts_; }, nullptr});
  // The platform and its store exist by now and the launch has not read them yet, so values
  // written here are what the game starts with.
  if (options_.beforeLaunch) options_.beforeLaunch(*platform_);
  if (options_.launch) launch();
}

GameHarness::~GameHarness() {
  // Scenes go first (they may still talk to the ads), then the listener, the service and the platform.
  if (sim_) sim_->detach();
  eng::Director::reset();
  ObjClass::releaseAll();
  AdService::install(nullptr);
  PushService::install(nullptr);
  destroyGameApplication();
  // The platform's overlay callbacks call into sim_, so the platform is destroyed before the
  // network.
  platform_.reset();
  sim_.reset();
  resetGlobals();
}

bool GameHarness::launch() {
  // createGameApplication deletes an earlier application, so app_ must be set again on each
  // launch.
  app_ = &createGameApplication();
  return platform_->launch(*app_);
}

bool GameHarness::waitForInput(double limit) {
  // The deadline is in game time, which moves with the frames stepped here; if input is already
  // on, no frame runs.
  const double end = time() + limit;
  while (!inputEnabled() && time() < end) step();
  return inputEnabled();
}

bool GameHarness::waitForScene(double limit) {
  const double end = time() + limit;
  auto* d = eng::Director::getInstance();
  // A pending scene counts as busy too, so a wait begun right after a scene change was requested
  // does not end before the change happens.
  auto busy = [d] { return d->pendingScene() || (d->getRunningScene() && d->getRunningScene()->isTransition()); };
  while (busy() && time() < end) step();
  return !busy();
}

void GameHarness::tap(float x, float y) {
  platform_->tap({x, y});
  step();
}

std::optional<eng::Rect> GameHarness::controlRect(const std::string& name) const {
  eng::Node* n = eng::findTopmostVisibleNamed(eng::Director::getInstance()->getRunningScene(), name);
  if (!n) return std::nullopt;
  const eng::Rect r = eng::worldRectOf(n);
  // Design y grows upwards and window y downwards, so the window's top-left corner comes from minX
  // and maxY. With the corners taken the other way the height would come out negative.
  const eng::Vec2 a = platform_->designToWindow({r.minX(), r.maxY()});
  const eng::Vec2 b = platform_->designToWindow({r.maxX(), r.minY()});
  return eng::Rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

eng::Vec2 GameHarness::controlCentre(const std::string& name) const {
  const auto r = controlRect(name);
  // A point outside the window stands for a missing control. tapControl therefore tests
  // controlRect first instead of tapping here.
  if (!r) return {-1, -1};
  return {r->minX() + r->size.width / 2, r->minY() + r->size.height / 2};
}

bool GameHarness::tapControl(const std::string& name) {
  const auto r = controlRect(name);
  if (!r) return false;
  const eng::Vec2 c = controlCentre(name);
  tap(c.x, c.y);
  return true;
}

void GameHarness::back() { key(eng::kKeyBack); }

void GameHarness::key(int keyCode) {
  platform_->keyRelease(keyCode);
  step();
}

void GameHarness::pad(int button) {
  platform_->padButton(button);
  step();
}

std::string GameHarness::sceneName() const {
  eng::Scene* s = eng::Director::getInstance()->getRunningScene();
  if (!s) return "";
  if (s->isTransition()) return "transition";
  // The scene's first child counts as the screen; a scene without children is reported as "Scene",
  // and no scene at all as an empty string.
  return s->getChildren().empty() ? "Scene" : s->getChildren().front()->className();
}

bool GameHarness::inputEnabled() const { return eng::Director::getInstance()->getEventDispatcher().isEnabled(); }

std::vector<std::string> GameHarness::effects() const {
  std::vector<std::string> out;
  for (const auto& e : platform_->audio().effects()) out.push_back(e.path);
  return out;
}

int GameHarness::effectCount(const std::string& name) const {
  return static_cast<int>(platform_->audio().effectCount(name));
}

void GameHarness::clearEffects() { platform_->audio().clearEffects(); }

std::size_t GameHarness::vibrations() const { return platform_->device().vibrationCount(); }

std::vector<std::string> GameHarness::hostCalls() const {
  std::vector<std::string> out;
  for (const auto& c : platform_->host().calls()) out.push_back(c.method + " " + c.signature);
  return out;
}
