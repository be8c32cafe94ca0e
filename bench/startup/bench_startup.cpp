// Cold start: from nothing to the first drawn frame of the home screen (the headless platform with its
// off-screen renderer, a fresh store, the launch, one frame drawn). Textures and fonts load every time.
// Beside it, what the program adds before that: the check of every asset file the game names.
#include <benchmark/benchmark.h>

#include "app/asset_manifest.h"
#include "automation/game_harness.h"
#include "engine/backend/sdl/sdl_asset_check.h"
#include "engine/core/director.h"
#include "engine/nodes/texture_cache.h"
#include "engine/services/asset_locator.h"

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

static void BM_AssetCheckAtStart(benchmark::State& state) {
  eng::AssetLocator assets(MARBLESORT_SOURCE_DIR "/assets");
  assets.findRoot({});
  const std::vector<eng::AssetEntry> names = gameAssetEntries();
  for (auto _ : state) {
    const std::vector<std::string> problems = eng::checkAssetFiles(assets, names);
    if (!problems.empty()) state.SkipWithError(problems.front().c_str());
    benchmark::DoNotOptimize(problems);
  }
  state.counters["files"] = static_cast<double>(names.size());
}
BENCHMARK(BM_AssetCheckAtStart)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
