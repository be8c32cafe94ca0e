// Solver speed: the whole level table (also against the independent solver, table_vs_anchor.cpp), the
// feasibility check the game runs on every random deal, and a survey of random deals (how many cannot be
// won, how many the bounded check leaves undecided, how long a check takes on average and at worst).
//
//   bench_solver [--anchor PATH] [benchmark options]
// PATH overrides the anchor program found at configure time. The comparison table alone, on one core:
//   taskset -c 2 build/dev/bench/solver/bench_solver --benchmark_filter=Table
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "puzzle/solver.h"
#include "table_rows.h"
#include "table_vs_anchor.h"

namespace {

// A uniformly random permutation of the positions: the first tubes full, the two spare tubes empty.
std::vector<puzzle::SolverBoard> randomDeals(int colours, int count, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<int> order(static_cast<std::size_t>(colours) * 4);
  std::vector<puzzle::SolverBoard> boards;
  for (int k = 0; k < count; ++k) {
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), rng);
    boards.push_back(puzzle::boardFromDealOrder(order, colours + 2));
  }
  return boards;
}

void BM_SolveLevelTable(benchmark::State& state) {
  const auto& boards = table_bench::levelTableRows();
  std::size_t moves = 0;
  for (auto _ : state) {
    moves = 0;
    for (const auto& row : boards) {
      const auto solution = puzzle::solve(row.board);
      if (!solution) state.SkipWithError("a level was not solved");
      moves += solution ? solution->size() : 0;
    }
  }
  state.counters["levels"] = static_cast<double>(boards.size());
  state.counters["moves"] = static_cast<double>(moves);
  state.counters["per_level"] = benchmark::Counter(
      static_cast<double>(boards.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SolveLevelTable)->Unit(benchmark::kMillisecond);

void BM_CheckFeasibleRandomDeal(benchmark::State& state) {
  const int colours = static_cast<int>(state.range(0));
  const auto boards = randomDeals(colours, 2000, 0x5EED0000u + static_cast<std::uint64_t>(colours));
  std::size_t i = 0;
  std::size_t unsolvable = 0, undecided = 0, checked = 0;
  for (auto _ : state) {
    const auto r = puzzle::checkFeasible(boards[i], puzzle::kFeasibilityBudget);
    unsolvable += r == puzzle::Feasibility::Unsolvable;
    undecided += r == puzzle::Feasibility::Undecided;
    ++checked;
    i = (i + 1) % boards.size();
  }
  state.counters["unsolvable"] = static_cast<double>(unsolvable) / static_cast<double>(checked);
  state.counters["undecided"] = static_cast<double>(undecided) / static_cast<double>(checked);
}
BENCHMARK(BM_CheckFeasibleRandomDeal)->Arg(11)->Arg(12)->Arg(13)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// One pass over 2000 deals per colour count; the counters are the result.
void BM_RandomDealSurvey(benchmark::State& state) {
  const int colours = static_cast<int>(state.range(0));
  const auto boards = randomDeals(colours, 2000, 0xD1CE0000u + static_cast<std::uint64_t>(colours));
  double unsolvable = 0, undecided = 0, total = 0, worst = 0;
  for (auto _ : state) {
    for (const auto& b : boards) {
      const auto t0 = std::chrono::steady_clock::now();
      const auto r = puzzle::checkFeasible(b, puzzle::kFeasibilityBudget);
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      total += us;
      worst = std::max(worst, us);
      unsolvable += r == puzzle::Feasibility::Unsolvable;
      undecided += r == puzzle::Feasibility::Undecided;
    }
  }
  const auto n = static_cast<double>(boards.size());
  state.counters["deals"] = n;
  state.counters["unsolvable"] = unsolvable;
  state.counters["undecided"] = undecided;
  state.counters["avg_us"] = total / n;
  state.counters["worst_us"] = worst;
}
BENCHMARK(BM_RandomDealSurvey)->DenseRange(5, 13)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the level designer spends per candidate.
void BM_RateDifficulty(benchmark::State& state) {
  const auto boards = randomDeals(static_cast<int>(state.range(0)), 50, 0xA7E0000u);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(puzzle::rateDifficulty(boards[i]));
    i = (i + 1) % boards.size();
  }
}
BENCHMARK(BM_RateDifficulty)->Arg(7)->Arg(13)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
#ifdef MARBLESORT_ANCHOR_PROGRAM
  table_bench::setAnchorProgram(MARBLESORT_ANCHOR_PROGRAM);
#endif
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--anchor") == 0 && i + 1 < argc) {
      table_bench::setAnchorProgram(argv[++i]);
      continue;
    }
    rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
  table_bench::MedianRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  table_bench::printComparison(reporter);
  benchmark::Shutdown();
  return 0;
}
