#include "app/game_application.h"

#include "app/screen_navigator.h"
#include "engine/core/director.h"
#include "engine/core/view.h"
#include "engine/services/audio_engine.h"
#include "engine/services/services.h"
#include "platform/ad_service.h"
#include "platform/push_service.h"
#include "shell/globals.h"
#include "shell/screen_changes.h"
#include "shell/store_keys.h"

namespace {
std::unique_ptr<GameApplication>& owner() {
  static std::unique_ptr<GameApplication> app;
  return app;
}

void seedFirstRun() {
  if (storeGetBool(keys::FirstTimeLaunch)) return;
  // The marker goes last: each write is its own commit, and a launch killed half way through must seed
  // again next time rather than trust a marker without its values (level 1 locked, balls without images).
  // Seeded only where a key has no value: a marker that reads false is no proof that nothing was saved.
  storeSeedInt(keys::LevelOpen, 1);
  storeSeedInt(keys::SelectedBall, 1);
  storeSeedBool(keys::ThemeUnLock1, false);
  storeSeedBool(keys::ThemeUnLock2, false);
  storeSetBool(keys::FirstTimeLaunch, true);
}
}  // namespace

GameApplication& createGameApplication() {
  owner().reset();
  screen_navigator::install();
  owner() = std::make_unique<GameApplication>();
  return *owner();
}

void destroyGameApplication() { owner().reset(); }

GameApplication::GameApplication() = default;
GameApplication::~GameApplication() = default;

void GameApplication::initContextAttributes() {
  eng::ContextAttributes a;
  a.red = 8;
  a.green = 8;
  a.blue = 8;
  a.alpha = 8;
  a.depth = 24;
  a.stencil = 8;
  eng::View::setContextAttributes(a);
}

bool GameApplication::didFinishLaunching() {
  seedFirstRun();
  SelectedBall = storeGetInt(keys::SelectedBall);

  AdService& ads = AdService::instance();
  ads.initialise();
  ads.cache(placement::Home);
  ads.cache(placement::GameOver);
  ads.cache(placement::Rewarded);

  PushService& push = PushService::instance();
  push.initialise();
  push.setSubscription(true);
  push.requestDeviceIds();

  eng::Director* director = eng::Director::getInstance();
  if (!director->view()) director->setView(eng::View::create(kViewName));

  isIphon5 = true;
  Scale_XY = 0.8f;

  if (eng::View* view = director->view()) {
    view->setDesignSize(kDesignWidth, kDesignHeight, eng::FitPolicy::ExactFit);
    // The layout was drawn for a tall phone (its Scale_XY squeeze only looks right there): wherever we run,
    // the game is shown on a phone's 9:16 screen inside the window.
    view->setScreenAspect(kScreenAspect);
  }

  eng::AudioEngine& audio = eng::services().audio();
  audio.playBackgroundMusic(kMusic, true);
  audio.setBackgroundMusicVolume(kMusicVolume);

  director->setDisplayStats(false);
  director->setAnimationInterval(1.0 / 60.0);

  director->runWithScene(screen_changes::createScene(Screen::Home));
  return true;
}

void GameApplication::didEnterBackground() { eng::Director::getInstance()->stopAnimation(); }

void GameApplication::willEnterForeground() { eng::Director::getInstance()->startAnimation(); }
