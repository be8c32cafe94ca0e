/*
 * Runs the game without a window, on a clock that the loop moves on by calling platform.step().
 * Each turn plays the replay events that are due, checks whether to stop, and then takes one step.
 * The driver records each input as it forwards it, so a replay can itself be recorded again. The
 * recording and the dump are written after the loop, even when the replay failed.
 */
#include "program/headless_run.h"

#include <cstdio>

#include "app/game_application.h"
#include "engine/backend/headless/headless_platform.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/log.h"
#include "engine/services/device.h"
#include "engine/services/host_bridge.h"
#include "engine/services/recording_audio.h"
#include "platform/desktop/sim_ad_network.h"
#include "program/controls.h"
#include "program/game_session.h"
#include "program/replay_player.h"
#include "program/replay_recorder.h"
#include "program/state_dump.h"

int runHeadless(const ProgramOptions& o, const std::optional<ParsedReplay>& replay) {
  // Without either of them the loop below would have no planned end.
  if (!replay && !o.until) {
    std::fprintf(stderr, "marblesort: --headless needs --replay FILE or --until T to know when to stop\n");
    return 2;
  }
  eng::HeadlessOptions h;
  h.windowSize = o.sizeGiven ? eng::Size{float(o.width), float(o.height)} : eng::Size{768, 1024};
  h.storePath = o.storePath;
  h.assetsDir = o.assetsDir;
  h.seed = o.seed;
  h.echoLog = true;
  eng::HeadlessPlatform platform(h);
  if (!platform.storeError().empty()) {
    std::fprintf(stderr, "marblesort: %s\n", platform.storeError().c_str());
    return 2;
  }
  if (!platform.assetsFound()) {
    std::fprintf(stderr, "marblesort: the assets folder was not found; searched:\n");
    for (const auto& f : platform.searchedFolders()) std::fprintf(stderr, "  %s\n", f.c_str());
    return 1;
  }
  // Declared after the platform, so it is destroyed first, while the platform still exists.
  GameSession session(o);
  SimAdNetwork& ads = session.ads();
  // The ad network gets its touches through this hook, so driver.touch hands them to the platform
  // without asking the network itself.
  platform.overlayTouch = [&ads](eng::EventDispatcher::TouchPhase p, eng::Vec2 d) { return ads.handleTouch(p, d); };
  bool quit = false;
  // Answers No at once, as there is nobody to ask and waiting would stall the run.
  session.installHost(platform.host(), [] {
    eng::logLine("exitpopup: no prompt without a window");
    return false;
  }, [&quit] { quit = true; });

  ReplayRecorder recorder;
  auto dumpNow = [&](const std::string& path) {
    DumpSources src;
    src.audio = &platform.audio();
    src.vibrations = platform.device().vibrationCount();
    src.host = &platform.host();
    src.ads = [&ads] {
      nlohmann::json calls = nlohmann::json::array();
      for (const auto& c : ads.calls()) calls.push_back({c.operation, c.placement});
      return calls;
    };
    return writeStateDump(buildStateDump(src), path);
  };

  ReplayPlayer::Driver driver;
  driver.touch = [&](eng::EventDispatcher::TouchPhase p, eng::Vec2 px) {
    recorder.touch(platform.time(), p, px);
    using Phase = eng::EventDispatcher::TouchPhase;
    // Any phase other than Began and Moved counts as a release.
    if (p == Phase::Began) platform.press(px);
    else if (p == Phase::Moved) platform.move(px);
    else platform.release(px);
  };
  driver.keyBack = [&] {
    recorder.keyBack(platform.time());
    platform.keyRelease(eng::kKeyBack);
  };
  driver.background = [&] {
    recorder.background(platform.time());
    platform.enterBackground();
  };
  driver.foreground = [&] {
    recorder.foreground(platform.time());
    platform.enterForeground();
  };
  driver.adReward = [&] {
    recorder.adReward(platform.time());
    return ads.grantReward();
  };
  driver.adClose = [&] {
    recorder.adClose(platform.time());
    return ads.closeFullScreen();
  };
  driver.dump = dumpNow;
  driver.shot = [&](const std::string& path) { return platform.screenshot(path); };
  driver.controlCentre = [&](const std::string& name, std::string& why) {
    return controlCentreInWindow(name, &ads, why);
  };
  std::optional<ReplayPlayer> player;
  if (replay) player.emplace(replay->events, o.replayFile, driver);

  GameApplication& app = session.application();
  platform.launch(app);
  session.afterLaunch();

  int status = 0;
  for (;;) {
    // Read once per turn, so the replay and the --until check work from the same time.
    const double now = platform.time();
    if (player) {
      // Comes before the step, so events due now are already in place when the game advances.
      if (auto err = player->beforeFrame(now)) {
        std::fprintf(stderr, "%s\n", err->c_str());
        status = 2;
        // Leaves the loop rather than the function, so the files asked for are still written.
        break;
      }
      if (player->ended()) break;
      // With --until the run goes on after the last event: a replay whose last line is at 3, run
      // with --until 10, continues to 10.
      if (!o.until && player->finished()) break;  // a replay without `end` stops after its last line
    }
    // The tolerance keeps rounding in the clock from costing an extra step.
    if (o.until && now + 1e-9 >= *o.until) break;
    if (quit) break;
    platform.step();
  }
  if (!o.recordFile.empty() && !recorder.write(o.recordFile, platform.time())) {
    std::fprintf(stderr, "marblesort: cannot write %s\n", o.recordFile.c_str());
    // The first failure decides the exit status, so the 2 of a replay error survives a failed
    // write.
    status = status ? status : 1;
  }
  if (!o.dumpFile.empty() && !dumpNow(o.dumpFile)) {
    std::fprintf(stderr, "marblesort: cannot write %s\n", o.dumpFile.c_str());
    status = status ? status : 1;
  }
  return status;
}
