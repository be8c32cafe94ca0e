// Building a 15-tube play screen: the deal (a table row for 334; a random deal checked by the solver for
// 335), 52 ball sprites, 15 tubes with their bursts, the controls and the drop-in actions. Headless, no
// drawing; the frame that releases each scene is not timed. Level 335 is measured as the game starts it
// (its deal drawn ahead while the level complete popup or the level select screen was up, untimed here as
// there) and cold (dealt and checked by the solver during the build).
#include <benchmark/benchmark.h>

#include "automation/game_harness.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "screens/play/deal_ahead.h"
#include "screens/play/play_area.h"
#include "shell/globals.h"

namespace {

GameHarness& harness() {
  static GameHarness h;
  return h;
}

enum Deal { kAhead = 0, kCold = 1 };

void BM_BuildPlayScreen(benchmark::State& state) {
  harness();
  const int level = static_cast<int>(state.range(0));
  const bool ahead = state.range(1) == kAhead;
  for (auto _ : state) {
    state.PauseTiming();
    SelectedLevel = level;
    if (ahead)
      deal_ahead::prepareForLevel(level);
    else
      deal_ahead::clear();
    state.ResumeTiming();
    eng::Scene* scene = PlayArea::createScene();
    benchmark::DoNotOptimize(scene);
    state.PauseTiming();
    harness().step();  // the autorelease pool lets the scene go
    state.ResumeTiming();
  }
  if (level == 334)
    state.SetLabel("table row");
  else
    state.SetLabel(ahead ? "random deal drawn ahead" : "random deal + feasibility during the build");
}
BENCHMARK(BM_BuildPlayScreen)
    ->Args({334, kAhead})
    ->Args({335, kAhead})
    ->Args({335, kCold})
    ->Unit(benchmark::kMicrosecond);

void BM_StartPlayScreen(benchmark::State& state) {
  // The whole start as a player sees it: replace the scene and run the first frame.
  harness();
  for (auto _ : state) {
    SelectedLevel = 334;
    eng::Director::getInstance()->replaceScene(PlayArea::createScene());
    harness().step();
  }
}
BENCHMARK(BM_StartPlayScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
