// Frame cost of the real screens, each next to the same pixels drawn by the best direct SDL calls.
//
// Each screen is brought up through the scenario harness on the 576 × 1024 headless window (the phone's
// screen), and a run of frames is played twice from a fresh launch: once recording what the game draws
// (frame_recorder.h), from which the direct frames are built (direct_frames.h), and once measured. A
// game frame is the director's whole frame (input, timers, actions, draw); a direct frame is only the SDL
// calls that put down its pixels. Both sides draw into their own software renderer of the window's size
// and must end with the same picture: the pixels that differ are printed.
//
//   bench_screens                     wall medians over the frames, one line a screen: the game's and the
//                                     direct frame's, their ratio, the images and fills the game asked
//                                     for a frame and the SDL calls the direct side needed, the pixels
//                                     each side's calls may touch (thousands a frame), and how many
//                                     pixels of the two pictures differ
//   bench_screens --screen NAME       one screen (home, level-select, level-scroll, theme-picker,
//                                     level-select-still, play-334, play-334-still,
//                                     play-334-lift, level-complete)
// The states drawn in part (level-select-still, play-334-still, play-334-lift) draw as the desktop window does: only
// where a frame changed, into a kept picture copied whole onto the target when anything was drawn; their direct side
// draws only the rectangle that changed, and that one whole copy.
//   bench_screens --frames N          N measured frames a screen (default: each screen's own)
//   bench_screens --callgrind         for instruction counts; run it through bench/screens/callgrind.sh,
//                                     which prints the same table in instructions
// With BENCH_SCREENS_DUMP=DIR the first measured frame of each side is saved there as PNG, and with
// BENCH_SCREENS_LIST=1 the direct draws of each screen's first frame are listed, hidden ones included.
#include <SDL2/SDL_image.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/screens/direct_frames.h"
#include "bench/screens/frame_recorder.h"
#include "bench/screens/screen_states.h"
#include "engine/backend/sdl/sdl_graphics.h"
#include "engine/core/director.h"

namespace {
using namespace bench;
using Clock = std::chrono::steady_clock;

constexpr int kWarmFrames = 3;  // drawn before measuring: textures settle, nothing is recorded

struct Options {
  std::string screen;
  int frames = 0;
  bool callgrind = false;
};

int framesFor(const ScreenState& s, const Options& o) {
  if (o.frames > 0) return o.frames;
  // A burst lives about 1.3 s; the rest are timed for four seconds, or counted for one (instructions
  // vary far less than time).
  if (std::strcmp(s.name, "level-complete") == 0) return 80;
  return o.callgrind ? 60 : 240;
}

eng::SdlGraphics& sdlOf(GameHarness& game) {
  auto* g = dynamic_cast<eng::SdlGraphics*>(&game.platform().graphics());
  if (!g) {
    std::fprintf(stderr, "bench_screens: the headless platform draws with no SDL renderer\n");
    std::exit(1);
  }
  return *g;
}

// One frame of the game, shown as the desktop window shows it: a frame drawn into the kept picture is
// copied whole onto the target.
void stepGame(GameHarness& game) {
  game.step();
  eng::SdlRenderer& r = sdlOf(game).sdlRenderer();
  if (r.lastFrameDrawn()) r.showKeptPicture();
}

void warmFrame(GameHarness& game, const ScreenState& s, int i) {
  if (s.beforeFrame) s.beforeFrame(game, i);
  stepGame(game);
}

// Brings the state up, all warm frames but the last; a state drawn in part starts drawing so with it.
void bringUp(GameHarness& game, const ScreenState& s) {
  s.enter(game);
  eng::Director::getInstance()->setDrawEnabled(true);
  for (int i = 0; i + 1 < kWarmFrames; ++i) warmFrame(game, s, i);
}

void lastWarmFrame(GameHarness& game, const ScreenState& s) {
  if (s.inPart) {
    eng::SdlRenderer& r = sdlOf(game).sdlRenderer();
    r.setRedrawOnlyChanges(true);
    r.setKeepPicture(true);
  }
  warmFrame(game, s, kWarmFrames - 1);
}

void frameInput(GameHarness& game, const ScreenState& s, int i) {
  if (s.beforeFrame) s.beforeFrame(game, kWarmFrames + i);
}

// The recording run: the game's frames as it asks for them, turned into direct frames. A state drawn in
// part records the last warm frame too, the one its first measured frame changes.
void prepareDirect(const ScreenState& s, int frames, DirectFrames& direct) {
  GameHarness game(harnessOptions());
  eng::GraphicsDevice& real = game.platform().graphics();
  RecordingDevice recorder(real);
  eng::Director::getInstance()->setGraphics(&recorder);
  game.launch();
  bringUp(game, s);
  std::vector<RecordedFrame> recorded;
  if (s.inPart) recorder.recordInto(&recorded);
  warmFrame(game, s, kWarmFrames - 1);
  recorder.recordInto(&recorded);
  for (int i = 0; i < frames; ++i) {
    frameInput(game, s, i);
    game.step();
  }
  recorder.recordInto(nullptr);
  direct.prepare(recorded, sdlOf(game));
  if (s.inPart) direct.prepareInPart(0);
  eng::Director::getInstance()->setGraphics(&real);
}

// Measured frame i of the direct side.
void drawDirect(const DirectFrames& direct, const ScreenState& s, int i) {
  if (s.inPart)
    direct.drawChanged(static_cast<std::size_t>(i) + 1);
  else
    direct.draw(static_cast<std::size_t>(i));
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <class F>
double millisecondsOf(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Row {
  double gameMs = 0, directMs = 0;
  double gamePixels = 0;  // a frame, as the game's renderer counts them
  PixelDifference worst;
};

Row measureWall(const ScreenState& s, int frames, const DirectFrames& direct) {
  GameHarness game(harnessOptions());
  game.launch();
  bringUp(game, s);
  lastWarmFrame(game, s);
  eng::SdlGraphics& g = sdlOf(game);
  std::vector<double> gameMs, directMs;
  Row row;
  g.sdlRenderer().resetCounters();
  for (int i = 0; i < frames; ++i) {
    frameInput(game, s, i);
    // Each side goes first every other frame, so neither gains from what the other left in the caches.
    const bool directFirst = i % 2 == 1;
    if (directFirst) directMs.push_back(millisecondsOf([&] { drawDirect(direct, s, i); }));
    gameMs.push_back(millisecondsOf([&] { stepGame(game); }));
    if (!directFirst) directMs.push_back(millisecondsOf([&] { drawDirect(direct, s, i); }));
    const PixelDifference d = compareSurfaces(g.surface(), direct.surface());
    if (d.pixels > row.worst.pixels) row.worst = d;
    if (const char* dir = std::getenv("BENCH_SCREENS_DUMP"); dir && i == 0) {
      IMG_SavePNG(g.surface(), (std::string(dir) + "/" + s.name + "-game.png").c_str());
      IMG_SavePNG(direct.surface(), (std::string(dir) + "/" + s.name + "-direct.png").c_str());
    }
  }
  row.gamePixels = static_cast<double>(g.sdlRenderer().counters().pixels) / frames;
  row.gameMs = median(gameMs);
  row.directMs = median(directMs);
  return row;
}

// Instruction counts: the game's frames, then the direct ones, each a block of its own named dump.
extern "C" __attribute__((noinline)) void bench_game_frames(GameHarness* game, const ScreenState* s, int frames) {
  for (int i = 0; i < frames; ++i) {
    frameInput(*game, *s, i);
    stepGame(*game);
  }
}
extern "C" __attribute__((noinline)) void bench_direct_frames(const DirectFrames* direct, const ScreenState* s,
                                                              int frames) {
  for (int i = 0; i < frames; ++i) drawDirect(*direct, *s, i);
}

void measureInstructions(const ScreenState& s, int frames, const DirectFrames& direct) {
  GameHarness game(harnessOptions());
  game.launch();
  bringUp(game, s);
  lastWarmFrame(game, s);
  const std::string gameName = std::string(s.name) + " game " + std::to_string(frames);
  const std::string directName = std::string(s.name) + " direct " + std::to_string(frames);
  CALLGRIND_START_INSTRUMENTATION;
  CALLGRIND_ZERO_STATS;
  CALLGRIND_TOGGLE_COLLECT;
  bench_game_frames(&game, &s, frames);
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT(gameName.c_str());
  CALLGRIND_TOGGLE_COLLECT;
  bench_direct_frames(&direct, &s, frames);
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT(directName.c_str());
  CALLGRIND_STOP_INSTRUMENTATION;
  std::printf("%s: %d frames counted\n", s.name, frames);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--screen" && i + 1 < argc) {
      o.screen = argv[++i];
    } else if (a == "--frames" && i + 1 < argc) {
      o.frames = std::atoi(argv[++i]);
    } else if (a == "--callgrind") {
      o.callgrind = true;
    } else {
      std::fprintf(stderr, "usage: bench_screens [--screen NAME] [--frames N] [--callgrind]\n");
      std::exit(2);
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  std::vector<const ScreenState*> states;
  for (const ScreenState& s : screenStates())
    if (o.screen.empty() || o.screen == s.name) states.push_back(&s);
  if (states.empty()) {
    std::fprintf(stderr, "bench_screens: no screen named '%s'\n", o.screen.c_str());
    return 2;
  }
  if (!o.callgrind)
    std::printf("%-15s %9s %9s %7s %7s %7s %8s %8s  %s\n", "screen", "game ms", "direct ms", "ratio", "asked", "drawn",
                "game kpx", "dir. kpx", "pixels that differ (largest channel difference)");
  for (const ScreenState* s : states) {
    const int frames = framesFor(*s, o);
    DirectFrames direct(static_cast<int>(kWindowW), static_cast<int>(kWindowH));
    prepareDirect(*s, frames, direct);
    if (o.callgrind) {
      measureInstructions(*s, frames, direct);
      continue;
    }
    const Row row = measureWall(*s, frames, direct);
    const DirectFrames::Stats& st = direct.stats();
    std::printf("%-15s %9.3f %9.3f %7.2f %7.1f %7.1f %8.0f %8.0f  %zu (%d)\n", s->name, row.gameMs, row.directMs,
                row.directMs > 0 ? row.gameMs / row.directMs : 0, st.recordedPerFrame, st.drawsPerFrame,
                row.gamePixels / 1000, st.pixelsPerFrame / 1000, row.worst.pixels, row.worst.maxChannel);
  }
  return 0;
}
