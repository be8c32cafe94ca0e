// marblesort in a browser page: the same session over the same SDL platform as the desktop, its frames
// called by the browser (emscripten_set_main_loop, once per displayed frame) instead of a loop, since a
// page must hand control back between frames. The page (program/marblesort/web/shell.html) passes the
// desktop's options from its address (replay, seed, ads, level, until, dump) plus one of its own:
//   --speed N   a replay takes N fixed logic steps per browser frame, as a headless run takes them (so the
//               same replay gives the same game as headless, N times as fast); without a replay the
//               steps follow real time, as in the desktop window
// When the run ends (the exit prompt's Yes, a replay's end) the page shows its end screen.
//
// What the page can call (exported): marblesort_dump(path) writes the state dump now; marblesort_control(name)
// says where a control is; marblesort_frames() tells how the frames were drawn; marblesort_version() gives the
// version; marblesort_input_now() takes in the window's pending events at once, so a tab put behind another goes
// quiet right away rather than at its next frame, which a hidden tab does not get; marblesort_back() is the
// browser's Back; marblesort_pause(on) holds the game in the background while the page asks for the phone upright.
#include <emscripten.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/asset_manifest.h"
#include "app/game_application.h"
#include "engine/backend/sdl/sdl_platform.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/view.h"
#include "engine/services/key_value_store.h"
#include "program/ahead_of_use.h"
#include "program/controls.h"
#include "program/marblesort/replay_file.h"
#include "program/options.h"
#include "program/session.h"
#include "program/version.h"
#include "shell/save_notice.h"

namespace {

struct PageRun {
  std::unique_ptr<eng::SdlPlatform> platform;
  std::unique_ptr<Session> session;
  AheadOfUse ahead{gameAssets()};
  bool shown = false;
  double endedAt = -1;  // when the run ended (ms), while the store's last writes are still being confirmed
};

// The browser answers the store's writes later: each frame the store takes in its answers (and tries refused
// writes again), and the player hears when saving fails or works again.
void takeInSaving(eng::SdlPlatform& platform) {
  eng::KeyValueStore& store = platform.store();
  store.poll();
  save_notice::afterWrite(store.status());
}

PageRun& run() {
  static PageRun r;
  return r;
}

// Takes "--speed N" out of the arguments; false when it is malformed.
bool takeSpeed(std::vector<std::string>& args, int& speed) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--speed") continue;
    if (i + 1 >= args.size()) return false;
    const std::string& v = args[i + 1];
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), speed);
    if (ec != std::errc() || end != v.data() + v.size() || speed < 1 || speed > 600) return false;
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    return true;
  }
  return true;
}

// The page learns of each stage through window.marblesort (see shell.html).
void tellPage(const char* stage, int status) {
  EM_ASM(
      {
        if (window.marblesort) window.marblesort.onStage(UTF8ToString($0), $1);
      },
      stage, status);
}

// How long an ended run waits for the browser to confirm its last writes before it says how it ended.
constexpr double kConfirmWaitMs = 3000;

void frame() {
  PageRun& r = run();
  if (r.endedAt < 0) {
    const long shownBefore = r.platform->framesShown();
    const bool goOn = r.session->step();
    takeInSaving(*r.platform);
    if (goOn) {
      if (!r.shown) {
        r.shown = true;
        tellPage("first-frame", 0);
      }
      // A frame that drew nothing leaves time to read ahead what the game will want next.
      if (r.platform->framesShown() == shownBefore) r.ahead.readNext();
      return;
    }
    r.endedAt = emscripten_get_now();
  }
  r.platform->store().poll();
  if (r.platform->store().status().confirming && emscripten_get_now() - r.endedAt < kConfirmWaitMs) return;
  emscripten_cancel_main_loop();
  const int status = r.session->finish();
  const bool replayFailed = status == 2;  // finish() says 2 only after a replay error
  // The game goes (and its sound with it) before the page shows its end screen.
  r.session.reset();
  r.platform.reset();
  // A replay that could not go on ends on the failure screen, its reason (the last line printed) shown.
  tellPage(replayFailed ? "failed" : "ended", status);
}

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "%s\n", message.c_str());
  tellPage("failed", status);
  return status;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int marblesort_dump(const char* path) {
  const PageRun& r = run();
  return r.session && r.session->writeDump(path) ? 1 : 0;
}

// Where the control a replay would name (`tap @name`) is, in window pixels ("x y"); empty, with the reason
// in `why`, when it is not on screen. Lets a page's test press the very controls a replay taps.
EMSCRIPTEN_KEEPALIVE const char* marblesort_control(const char* name) {
  static std::string answer;
  PageRun& r = run();
  std::string why = "no game";
  const auto at = r.session ? controlCentreInWindow(name, &r.session->ads(), why) : std::nullopt;
  answer = at ? std::to_string(at->x) + " " + std::to_string(at->y) : "! " + why;
  return answer.c_str();
}

// How the frames were drawn so far: "whole part unchanged pixels" (see SdlRenderer::Counters).
EMSCRIPTEN_KEEPALIVE const char* marblesort_frames() {
  static std::string answer;
  eng::SdlWindowView* w = run().platform ? run().platform->window() : nullptr;
  if (!w) return "";
  const auto& c = w->graphics().sdlRenderer().counters();
  answer = std::to_string(c.wholeFrames) + " " + std::to_string(c.partFrames) + " " +
           std::to_string(c.unchangedFrames) + " " + std::to_string(c.pixels);
  return answer.c_str();
}

// The game's version, the same as the desktop's --version and the package's.
EMSCRIPTEN_KEEPALIVE const char* marblesort_version() { return programVersion(); }

EMSCRIPTEN_KEEPALIVE void marblesort_input_now() {
  if (run().platform) (void)run().platform->input().pump(run().platform->window());
}

// The browser's Back: the game's back key, as Escape is.
EMSCRIPTEN_KEEPALIVE void marblesort_back() {
  if (run().platform && run().session) run().platform->keyRelease(eng::kKeyBack);
}

// The page holds the game in the background while it asks for the phone upright, and lets it go on.
EMSCRIPTEN_KEEPALIVE void marblesort_pause(int on) {
  if (!run().platform || !run().session) return;
  if (on)
    run().platform->enterBackground();
  else
    run().platform->enterForeground();
}

}  // extern "C"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int speed = 1;
  if (!takeSpeed(args, speed)) return fail("marblesort: --speed needs a whole number of steps from 1 to 600", 2);
  const ParsedOptions parsed = parseOptions(args);
  if (!parsed.options) return fail("marblesort: " + parsed.error, 2);
  const ProgramOptions& o = *parsed.options;
  if (o.headless) return fail("marblesort: a page always has a window; --headless is the desktop's", 2);
  eng::setLogLevel(o.logLevel);
  std::optional<ParsedReplay> replay;
  if (!o.replayFile.empty()) {
    std::string error;
    replay = readReplay(o.replayFile, error);
    if (!replay) return fail(error, 2);
  }

  eng::SdlPlatformOptions s;
  s.window.title = GameApplication::kViewName;
  // Any size other than the canvas's own makes SDL take the size the page gives the canvas (all of the
  // window) and follow it as the window is resized or the phone turned.
  s.window.width = 1;
  s.window.height = 1;
  s.window.highDpi = true;
  s.window.vsync = true;
  s.assetsDir = o.assetsDir.empty() ? "/assets" : o.assetsDir;
  s.stepsPerFrame = replay ? speed : 0;
  // The page's canvas preserves its picture (shell.html): only what changed is drawn again.
  s.redrawOnlyChanges = true;
  // The page moves the whole canvas for a shake: the browser's compositor does that without a redraw.
  s.shakeWithoutMotor = [](float seconds) {
    const eng::View* v = run().platform ? run().platform->view() : nullptr;
    const double swing = v ? eng::View::kShakeWidth * v->screenRect().size.width : 0;  // window pixels = CSS pixels
    EM_ASM(
        {
          if (window.marblesort) window.marblesort.shake($0, $1, $2);
        },
        seconds, swing, eng::View::kShakeCyclesPerSecond);
  };
  PageRun& r = run();
  r.platform = std::make_unique<eng::SdlPlatform>(s);
  if (!r.platform->assetsFound()) return fail("marblesort: the page's assets are missing", 1);
  std::string error;
  if (!r.platform->start(&error)) return fail("marblesort: " + error, 1);
  r.session = std::make_unique<Session>(o, replay, *r.platform);
  tellPage("started", 0);
  // 0: at the browser's own frame rate; never returns (the page calls frame() from now on).
  emscripten_set_main_loop(frame, 0, 1);
  return 0;
}
