// Cold start: from nothing to the first drawn frame of the home screen (the headless platform with its
// off-screen renderer, a fresh store, the launch, one frame drawn). Textures and fonts load every time.
#include <benchmark/benchmark.h>

#include "engine/core/director.h"
#include "engine/nodes/texture_cache.h"
#include "automation/game_harness.h"

static void BM_ColdStartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    eng::TextureCache::getInstance().clear();
    GameHarness game;
    eng::Director::getInstance()->drawScene();  // the first frame, drawn
    game.step();
    benchmark::DoNotOptimize(game.time());
  }
}
BENCHMARK(BM_ColdStartToFirstFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
