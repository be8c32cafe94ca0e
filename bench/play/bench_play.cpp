// Building a 15-tube play screen: the deal (a table row for 334; a random deal checked by the solver for
// 335), 52 ball sprites, 15 tubes with their bursts, the controls and the drop-in actions. Headless, no
// drawing; the frame that releases each scene is not timed.
#include <benchmark/benchmark.h>

#include "shell/globals.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "screens/play/play_area.h"
#include "automation/game_harness.h"

namespace {

GameHarness& harness() {
  static GameHarness h;
  return h;
}

void BM_BuildPlayScreen(benchmark::State& state) {
  harness();
  const int level = static_cast<int>(state.range(0));
  for (auto _ : state) {
    SelectedLevel = level;
    eng::Scene* scene = PlayArea::createScene();
    benchmark::DoNotOptimize(scene);
    state.PauseTiming();
    harness().step();  // the autorelease pool lets the scene go
    state.ResumeTiming();
  }
  state.SetLabel(level == 334 ? "table row" : "random deal + feasibility");
}
BENCHMARK(BM_BuildPlayScreen)->Arg(334)->Arg(335)->Unit(benchmark::kMicrosecond);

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
