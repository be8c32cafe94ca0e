#include "program/game_session.h"

#include "app/game_application.h"
#include "app/globals.h"
#include "app/shell_dump.h"
#include "engine/core/director.h"
#include "platform/ad_service.h"
#include "platform/desktop_host.h"
#include "platform/obj_class.h"
#include "platform/sim_ad_network.h"
#include "puzzle/board_dump.h"
#include "puzzle/play_area.h"

GameSession::GameSession(const ProgramOptions& options) : options_(options) {
  ads_ = std::make_unique<SimAdNetwork>(parseSimAdMode(options.ads).value_or(SimAdMode::Sim));
  AdService::install(ads_.get());
  ads_->attach();
  registerShellDumpSections();
  registerBoardDumpSection();
}

GameSession::~GameSession() {
  ads_->detach();
  eng::Director::reset();
  ObjClass::releaseAll();
  AdService::install(nullptr);
  destroyGameApplication();
}

void GameSession::installHost(eng::HostBridge& host, std::function<bool()> askQuit, std::function<void()> quit) {
  registerDesktopHost(host, DesktopHostHooks{std::move(askQuit), std::move(quit)});
}

GameApplication& GameSession::application() { return createGameApplication(); }

void GameSession::afterLaunch() {
  if (!options_.level) return;
  // As if the level had been chosen on the level select screen; the store is left alone.
  SelectedLevel = *options_.level;
  eng::Director::getInstance()->replaceScene(PlayArea::createScene());
}
