/*
 * Runs the game in an SDL window. It puts the services in place, opens the window, builds the
 * session around the game, launches it and hands the loop to SDL. Live input passes through the
 * recorder and the ad network on its way to the game, while a replay feeds its events in before
 * each step. The recording and the final dump are written after the loop but before the session is
 * destroyed, because both still need the running game.
 */
#include <SDL2/SDL.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/game_application.h"
#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_device.h"
#include "engine/backend/sdl/sdl_input.h"
#include "engine/backend/sdl/sdl_loop.h"
#include "engine/backend/sdl/sdl_window_view.h"
#include "engine/core/asset_reader.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/log.h"
#include "engine/services/asset_locator.h"
#include "engine/services/host_bridge.h"
#include "engine/services/key_value_store.h"
#include "engine/services/sqlite_store.h"
#include "engine/services/random.h"
#include "engine/services/services.h"
#include "platform/desktop/sim_ad_network.h"
#include "program/controls.h"
#include "program/game_session.h"
#include "program/headless_run.h"
#include "program/replay_player.h"
#include "program/replay_recorder.h"
#include "program/state_dump.h"
#include "program/tee_audio.h"

namespace {

bool askQuitWithDialog() {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
  };
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.title = "Marble Sort";
  box.message = "Quit Marble Sort?";
  box.numbuttons = 2;
  box.buttons = buttons;
  int chosen = 0;
  // Only a chosen Yes quits: a dialog that can't be shown, or one closed without a button, counts
  // as No.
  return SDL_ShowMessageBox(&box, &chosen) == 0 && chosen == 1;
}

// Puts the services of the desktop in place for the length of a run and takes them away after.
struct DesktopServices {
  eng::AssetLocator assets;
  std::unique_ptr<eng::KeyValueStore> store;
  std::unique_ptr<eng::SdlAudio> sdlAudio;
  // Declared after sdlAudio, which it is built on, so it is destroyed first.
  std::unique_ptr<TeeAudio> audio;
  std::unique_ptr<eng::SdlDevice> device;
  eng::HostBridge host;

  explicit DesktopServices(const ProgramOptions& o) : assets(o.assetsDir) {}
  // Empty when installed; else why the store's path was refused, and nothing is installed.
  std::string install(const ProgramOptions& o) {
    eng::StoreOpening opened = eng::openSqliteStore(o.storePath.empty() ? eng::defaultStorePath() : o.storePath);
    if (!opened.store) return opened.error;
    store = std::move(opened.store);
    // This lambda and the two hooks below capture `this`, so the object must stay at the same
    // address for as long as they are installed.
    sdlAudio = std::make_unique<eng::SdlAudio>([this](const std::string& n) { return assets.path(n); });
    audio = std::make_unique<TeeAudio>(*sdlAudio);
    device = std::make_unique<eng::SdlDevice>();
    eng::Services& s = eng::services();
    s.setAssets(&assets);
    s.setStore(store.get());
    s.setAudio(audio.get());
    s.setDevice(device.get());
    s.setHost(&host);
    eng::setAssetReader([this](const std::string& name) { return eng::readFileBytes(assets.path(name)); });
    eng::Application::setUrlOpener([this](const std::string& url) { device->openUrl(url); });
    return {};
  }
  // Runs before the members are destroyed, so the process-wide hooks and service pointers that
  // refer to them are gone first.
  ~DesktopServices() {
    eng::setAssetReader(nullptr);
    eng::Application::setUrlOpener(nullptr);
    eng::services().clear();
  }
};
}  // namespace

int runDesktop(const ProgramOptions& o, const std::optional<ParsedReplay>& replay) {
  // Declared first so that it is destroyed last, after the session and the view.
  DesktopServices services(o);
  if (!services.assets.findRoot("MONTSERRAT-SEMIBOLD.TTF")) {
    std::fprintf(stderr, "marblesort: the assets folder was not found; searched:\n");
    for (const auto& f : services.assets.searched()) std::fprintf(stderr, "  %s\n", f.c_str());
    return 1;
  }
  // Seeded before the launch, so every draw the game makes from then on follows from the given
  // seed.
  if (o.seed) eng::random().seed(*o.seed);
  if (const std::string refused = services.install(o); !refused.empty()) {
    std::fprintf(stderr, "marblesort: %s\n", refused.c_str());
    return 2;
  }

  eng::SdlWindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.resolve = [&services](const std::string& n) { return services.assets.path(n); };
  eng::installSdlViewFactory(wo);
  // Open the window before launch so a machine without a display fails clearly; launch reuses this view.
  auto view = eng::View::create(GameApplication::kViewName);
  if (!view) {
    std::fprintf(stderr, "marblesort: %s\n", eng::sdlViewError().c_str());
    eng::View::setFactory(nullptr);
    return 1;
  }
  // Taken before the move below, which leaves `view` null. The director then owns the object and
  // this is only a borrowed pointer, null if the view is not an SDL one.
  auto* window = dynamic_cast<eng::SdlWindowView*>(view.get());
  eng::Director* director = eng::Director::getInstance();
  director->setOpenGLView(std::move(view));

  int status = 0;
  {
    // The block around the session ends it, along with the lambdas that refer to it, while the
    // services are still in place.
    GameSession session(o);
    SimAdNetwork& ads = session.ads();
    bool quit = false;
    // Quitting only raises a flag that keepRunning reads, so nothing is torn down from inside the
    // game's own callback.
    session.installHost(services.host, askQuitWithDialog, [&quit] { quit = true; });

    ReplayRecorder recorder;
    eng::SdlInput input;
    // Recorded before the ad network sees it, so touches on an ad are in the recording too. The
    // point is stored in window pixels, the unit that a replay's touch takes and converts back.
    input.overlayTouch = [&](eng::EventDispatcher::TouchPhase phase, eng::Vec2 inView) {
      const eng::Vec2 gl = director->convertToGL(inView);
      recorder.touch(director->time(), phase, director->getOpenGLView()->designToWindow(gl));
      return ads.handleTouch(phase, gl);
    };
    // Only listens: it returns false for every key, and the back key is the one key recorded.
    input.overlayKey = [&](int code) {
      if (code == eng::kKeyBack) recorder.keyBack(director->time());
      return false;
    };
    GameApplication& app = session.application();
    input.onEnterBackground = [&] {
      recorder.background(director->time());
      app.didEnterBackground();
      services.sdlAudio->pauseAll();  // the desktop goes quiet in the background, as a phone does
    };
    // Mirrors the order of going to the background: sound resumes first, so whatever the app does
    // to the audio on its return comes after that.
    input.onEnterForeground = [&] {
      recorder.foreground(director->time());
      services.sdlAudio->resumeAll();
      app.willEnterForeground();
    };

    // Serves both the replay's dump lines and the final dump file, and reads the state as it is at
    // the moment of the call.
    auto dumpNow = [&](const std::string& path) {
      DumpSources src;
      src.audio = &services.audio->record();
      src.vibrations = services.device->vibrationCount();
      src.host = &services.host;
      src.ads = [&ads] {
        // Starts as an array, so a run without ad calls dumps [] and not null. Each call becomes a
        // two-element array of operation and placement.
        nlohmann::json calls = nlohmann::json::array();
        for (const auto& c : ads.calls()) calls.push_back({c.operation, c.placement});
        return calls;
      };
      return writeStateDump(buildStateDump(src), path);
    };

    std::optional<ReplayPlayer> player;
    bool replayError = false;
    if (replay) {
      ReplayPlayer::Driver d;
      // The ad network is offered the touch first, in GL coordinates. Only a touch it declines is
      // queued for the game, in view coordinates.
      d.touch = [&](eng::EventDispatcher::TouchPhase phase, eng::Vec2 px) {
        const eng::Vec2 inView = director->getOpenGLView()->windowToView(px);
        if (!ads.handleTouch(phase, director->convertToGL(inView))) director->getEventDispatcher().queueTouch(phase, inView);
      };
      d.keyBack = [&] { director->getEventDispatcher().queueKeyReleased(eng::kKeyBack); };
      d.background = [&] { app.didEnterBackground(); };
      d.foreground = [&] { app.willEnterForeground(); };
      d.adReward = [&] { return ads.grantReward(); };
      d.adClose = [&] { return ads.closeFullScreen(); };
      d.dump = dumpNow;
      d.shot = [&](const std::string& path) { return window && window->graphics().captureScene(path); };
      d.controlCentre = [&](const std::string& name, std::string& why) { return controlCentreInWindow(name, &ads, why); };
      player.emplace(replay->events, o.replayFile, d);
    }

    app.initContextAttributes();
    app.didFinishLaunching();
    // Has to follow the launch, because --level replaces the scene that the launch put up.
    session.afterLaunch();

    eng::SdlLoopOptions lo;
    lo.beforeStep = [&](double t) {
      // After an error no further events are played, and keepRunning ends the run.
      if (!player || replayError) return;
      if (auto err = player->beforeFrame(t)) {
        std::fprintf(stderr, "%s\n", err->c_str());
        replayError = true;
      }
    };
    lo.keepRunning = [&] {
      if (quit || replayError) return false;
      // Checks ended() and not finished(), so a replay without an `end` line leaves the window
      // open after its last event.
      if (player && player->ended()) return false;
      // The tolerance absorbs rounding in the clock: with --until 2, a time of 1.9999999995
      // already counts as reached.
      if (o.until && director->time() + 1e-9 >= *o.until) return false;
      return true;
    };
    if (window) eng::runSdlLoop(*window, input, lo);
    if (replayError) status = 2;
    if (!o.recordFile.empty() && !recorder.write(o.recordFile, director->time())) {
      std::fprintf(stderr, "marblesort: cannot write %s\n", o.recordFile.c_str());
      // Keeps an earlier failure: the 2 of a replay error is not overwritten by 1.
      status = status ? status : 1;
    }
    if (!o.dumpFile.empty() && !dumpNow(o.dumpFile)) status = status ? status : 1;
  }
  eng::Director::reset();
  // The factory was given a resolver that refers to `services`, so it is removed before `services`
  // is destroyed.
  eng::View::setFactory(nullptr);
  return status;
}
