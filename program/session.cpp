#include "program/session.h"

#include <cstdio>

#include "app/game_application.h"
#include "app/screen_navigator.h"
#include "engine/core/director.h"
#include "engine/core/keys.h"
#include "engine/core/log.h"
#include "engine/services/asset_locator.h"
#include "engine/services/device.h"
#include "engine/services/host_bridge.h"
#include "engine/services/key_value_store.h"
#include "engine/services/random.h"
#include "engine/services/recording_audio.h"
#include "platform/ad_service.h"
#include "platform/desktop/desktop_host.h"
#include "platform/desktop/sim_ad_network.h"
#include "platform/obj_class.h"
#include "platform/push_service.h"
#include "program/controls.h"
#include "program/dump/board_dump.h"
#include "program/dump/shell_dump.h"
#include "program/state_dump.h"
#include "shell/globals.h"

Session::Session(const ProgramOptions& options, const std::optional<ParsedReplay>& replay, eng::Platform& platform)
    : options_(options), platform_(platform) {
  if (options_.seed) eng::random().seed(*options_.seed);
  ads_ = std::make_unique<SimAdNetwork>(parseSimAdMode(options_.ads).value_or(SimAdMode::Sim));
  AdService::install(ads_.get());
  ads_->attach();
  PushService::install(&push_);
  registerShellDumpSections();
  registerBoardDumpSection();
  installHost();
  // The simulated network is drawn over the game, so it sees touches first, as a native ad view would.
  // The host's quit prompt is drawn over the ads, so it is asked first.
  quitPrompt_.attach();
  platform_.overlayTouch = [this](eng::EventDispatcher::TouchPhase phase, eng::Vec2 design) {
    return quitPrompt_.handleTouch(phase, design) || ads_->handleTouch(phase, design);
  };
  platform_.overlayKey = [this](int keyCode) { return quitPrompt_.handleKey(keyCode) || ads_->handleKey(keyCode); };
  // Only --record watches the input; an unwritable file is reported when the run ends.
  if (!options_.recordFile.empty() && recorder_.open(options_.recordFile))
    platform_.observer = [this](const eng::InputEvent& e) { record(e); };
  if (replay) player_.emplace(replay->events, options_.replayFile, replayDriver());
  if (options_.until) untilTick_ = session_clock::tickAtOrAfter(*options_.until);
}

Session::~Session() {
  platform_.overlayTouch = nullptr;
  platform_.overlayKey = nullptr;
  platform_.observer = nullptr;
  quitPrompt_.detach();
  platform_.setApplication(nullptr);
  platform_.setView(nullptr);  // the director's reset below ends it
  // Scenes go first (they may still talk to the ads), then the listener, the service and the application.
  ads_->detach();
  eng::Director::reset();
  ObjClass::releaseAll();
  AdService::install(nullptr);
  PushService::install(nullptr);
  destroyGameApplication();
}

void Session::installHost() {
  auto askQuit = [this](std::function<void(bool)> answer) {
    if (!platform_.isInteractive()) {
      eng::logLine("exitpopup: no prompt without a window");
      return;
    }
    quitPrompt_.show(std::move(answer));
  };
  registerDesktopHost(platform_.host(), AppActivityClassName, DesktopHostHooks{askQuit, [this] { quit_ = true; }});
}

void Session::record(const eng::InputEvent& e) {
  // Input that enters now is taken in by the step of the current tick (a replay's, in its hook) or of
  // the next one (a window's, between frames): either way the tick the clock reads now.
  const double t = sessionSeconds();
  switch (e.kind) {
    case eng::InputEvent::Kind::Touch: recorder_.touch(t, e.phase, e.windowPx); break;
    case eng::InputEvent::Kind::Key:
      if (!eng::keyName(e.keyCode).empty()) recorder_.key(t, e.keyCode);
      break;
    case eng::InputEvent::Kind::Pad: recorder_.pad(t, e.keyCode); break;
    case eng::InputEvent::Kind::Background: recorder_.background(t); break;
    case eng::InputEvent::Kind::Foreground: recorder_.foreground(t); break;
    case eng::InputEvent::Kind::Wheel: break;  // the replay format has no wheel
  }
}

ReplayPlayer::Driver Session::replayDriver() {
  ReplayPlayer::Driver d;
  // Replayed input enters where a window's does, so the overlay and the recorder see it the same way.
  d.touch = [this](eng::EventDispatcher::TouchPhase phase, eng::Vec2 px) { platform_.touch(phase, px); };
  d.key = [this](int keyCode) { platform_.keyRelease(keyCode); };
  d.pad = [this](int button) { platform_.padButton(button); };
  d.background = [this] { platform_.enterBackground(); };
  d.foreground = [this] { platform_.enterForeground(); };
  d.adReward = [this] {
    recorder_.adReward(sessionSeconds());
    return ads_->grantReward();
  };
  d.adClose = [this] {
    recorder_.adClose(sessionSeconds());
    return ads_->closeFullScreen();
  };
  d.dump = [this](const std::string& path) { return writeDump(path); };
  d.shot = [this](const std::string& path) { return platform_.screenshot(path); };
  d.controlCentre = [this](const std::string& name, std::string& why) {
    return controlCentreInWindow(name, ads_.get(), why);
  };
  return d;
}

void Session::launch() {
  if (app_) return;
  eng::logDebugf("assets: %s", platform_.assets().root().value_or("(none)").c_str());
  eng::logDebugf("store: %s", platform_.store().path().c_str());
  app_ = &createGameApplication();
  platform_.launch(*app_);
  if (options_.level) screen_navigator::startLevel(*options_.level);
}

bool Session::step() {
  launch();
  if (quit_) over_ = true;
  if (over_) return false;
  if (!platform_.runFrame([this](double) { return beforeStep(); })) over_ = true;
  return !over_;
}

bool Session::stop() {
  over_ = true;
  return false;
}

bool Session::beforeStep() {
  if (player_) {
    if (auto err = player_->beforeFrame(ticks_)) {
      std::fprintf(stderr, "%s\n", err->c_str());
      status_ = 2;
      return stop();
    }
    if (player_->ended()) return stop();
    // Without `end`, a run nobody can play on stops after the replay's last line.
    if (!options_.until && player_->finished() && !platform_.isInteractive()) return stop();
  }
  if (untilTick_ && ticks_ >= *untilTick_) return stop();
  if (quit_) return stop();
  ++ticks_;
  return true;
}

int Session::finish() {
  int status = status_;
  const auto cannotWrite = [&status](const std::string& path) {
    std::fprintf(stderr, "marblesort: cannot write %s\n", path.c_str());
    if (status == 0) status = 1;
  };
  if (!options_.recordFile.empty() && !recorder_.finish(sessionSeconds())) cannotWrite(options_.recordFile);
  if (!options_.dumpFile.empty() && !writeDump(options_.dumpFile)) cannotWrite(options_.dumpFile);
  // Progress that never reached the disk is a failure of the run, however it ended; a run on a disk it could
  // not write that had nothing to save lost nothing (the dump's `saving` still tells why it could not).
  if (const eng::KeyValueStore::Status saving = platform_.store().status(); !saving.unsavedKeys.empty()) {
    std::fprintf(stderr, "marblesort: progress could not be saved: %s\n",
                 saving.lastError.empty() ? "writes are still pending" : saving.lastError.c_str());
    if (status == 0) status = 1;
  }
  return status;
}

bool Session::writeDump(const std::string& path) const {
  DumpSources src;
  src.audio = &platform_.audio();
  src.vibrations = platform_.device().vibrationCount();
  src.host = &platform_.host();
  const SimAdNetwork& ads = *ads_;
  src.ads = [&ads] {
    nlohmann::json calls = nlohmann::json::array();
    for (const auto& c : ads.calls()) calls.push_back({c.operation, c.placement});
    return calls;
  };
  src.adCount = ads.callCount();
  return writeStateDump(buildStateDump(src), path);
}
