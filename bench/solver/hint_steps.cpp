// What the play screen's hint costs on the hardest boards: its search is taken PlayArea::kHintStatesPerFrame
// states a frame, so the figures are the slowest frame's share (worst_step_ms), how many frames the hint
// takes to come (frames) and the whole search (total_ms). The boards are the hardest of the level table
// (by the states the search expands) and of thirteen-colour games part played: 150 random deals, then random
// moves, every fourth position up to the 24th looked at (about ten seconds to find them, once).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <vector>

#include "puzzle/solver.h"
#include "screens/play/play_area.h"
#include "table_rows.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Hard {
  const char* where;
  puzzle::SolverBoard board;
  std::size_t expansions = 0;
};

// The states a whole search expands; 0 for a board it cannot win (the hint says so at once there).
std::size_t expansionsOf(const puzzle::SolverBoard& b) {
  puzzle::ShortestSearch s(b);
  return s.advance(SIZE_MAX) == puzzle::ShortestSearch::Status::Solved ? s.expanded() : 0;
}

std::vector<Hard> hardestBoards() {
  std::vector<Hard> table, played;
  for (const auto& row : table_bench::levelTableRows())
    table.push_back({"level table", row.board, expansionsOf(row.board)});
  std::mt19937_64 rng(0x41E75);
  std::vector<int> order(std::size_t{13} * 4);
  for (int deal = 0; deal < 150; ++deal) {
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), rng);
    puzzle::SolverBoard b = puzzle::boardFromDealOrder(order, 15);
    for (int move = 0; move <= 24; ++move) {
      if (move % 4 == 0) played.push_back({"13 colours part played", b, expansionsOf(b)});
      std::vector<puzzle::SolverMove> legal;
      for (int from = 1; from <= b.tubeCount; ++from)
        for (int to = 1; to <= b.tubeCount; ++to)
          if (puzzle::isLegalMove(b, {from, to})) legal.push_back({from, to});
      if (legal.empty()) break;
      puzzle::applyMove(b, legal[rng() % legal.size()]);
    }
  }
  const auto most = [](const Hard& a, const Hard& b) { return a.expansions > b.expansions; };
  std::sort(table.begin(), table.end(), most);
  std::sort(played.begin(), played.end(), most);
  std::vector<Hard> out(table.begin(), table.begin() + 3);
  out.insert(out.end(), played.begin(), played.begin() + 3);
  return out;
}

const std::vector<Hard>& boards() {
  static const std::vector<Hard> b = hardestBoards();
  return b;
}

struct HintRun {
  std::size_t frames = 0;
  std::size_t stored = 0;
  double worstStepMs = 0;
  double totalMs = 0;
};

// One hint, a frame's worth of states at a time. A function of its own, so callgrind can count it alone:
//   valgrind --tool=callgrind --toggle-collect='*oneHint*' bench_solver --benchmark_filter='Hint.*/3/'
[[gnu::noinline]] HintRun oneHint(const puzzle::SolverBoard& board) {
  HintRun run;
  puzzle::ShortestSearch search(board);
  const auto start = Clock::now();
  while (search.status() == puzzle::ShortestSearch::Status::Running) {
    const auto t0 = Clock::now();
    search.advance(PlayArea::kHintStatesPerFrame);
    run.worstStepMs = std::max(run.worstStepMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    ++run.frames;
  }
  run.totalMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  run.stored = search.stored();
  benchmark::DoNotOptimize(search.moves());
  return run;
}

void BM_HintOnTheHardestBoards(benchmark::State& state) {
  const Hard& hard = boards()[static_cast<std::size_t>(state.range(0))];
  double worstStep = 0, total = 0;
  std::size_t frames = 0, stored = 0;
  for (auto _ : state) {
    const HintRun run = oneHint(hard.board);
    worstStep = std::max(worstStep, run.worstStepMs);
    total = run.totalMs;
    frames = run.frames;
    stored = run.stored;
  }
  state.SetLabel(hard.where);
  state.counters["expansions"] = static_cast<double>(hard.expansions);
  state.counters["states"] = static_cast<double>(stored);
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["worst_step_ms"] = worstStep;
  state.counters["total_ms"] = total;
}
BENCHMARK(BM_HintOnTheHardestBoards)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
