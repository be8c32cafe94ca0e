#include "program/game_session.h"

#include "app/game_application.h"
#include "shell/globals.h"
#include "program/dump/shell_dump.h"
#include "engine/core/director.h"
#include "platform/ad_service.h"
#include "platform/desktop/desktop_host.h"
#include "platform/obj_class.h"
#include "platform/push_service.h"
#include "platform/desktop/sim_ad_network.h"
#include "program/dump/board_dump.h"
#include "screens/play/play_area.h"

GameSession::GameSession(const ProgramOptions& options) : options_(options) {
  // A mode that doesn't parse falls back to Sim.
  ads_ = std::make_unique<SimAdNetwork>(parseSimAdMode(options.ads).value_or(SimAdMode::Sim));
  AdService::install(ads_.get());
  ads_->attach();
  PushService::install(&push_);
  registerShellDumpSections();
  registerBoardDumpSection();
}

GameSession::~GameSession() {
  // The order matters: the director drops its scenes while the ad and push services are still
  // installed, so code run during their teardown can still reach them. The application goes last.
  ads_->detach();
  eng::Director::reset();
  ObjClass::releaseAll();
  AdService::install(nullptr);
  PushService::install(nullptr);
  destroyGameApplication();
}

void GameSession::installHost(eng::HostBridge& host, std::function<bool()> askQuit, std::function<void()> quit) {
  registerDesktopHost(host, AppActivityClassName, DesktopHostHooks{std::move(askQuit), std::move(quit)});
}

GameApplication& GameSession::application() { return createGameApplication(); }

void GameSession::afterLaunch() {
  if (!options_.level) return;
  // As if the level had been chosen on the level select screen; the store is left alone.
  SelectedLevel = *options_.level;
  eng::Director::getInstance()->replaceScene(PlayArea::createScene());
}
