/*
 * Times our solver and the anchor program over the same level rows and checks whether their
 * answers agree. Each benchmark writes its last answers into one shared Answers object, while
 * MedianRecorder collects the median times as the library reports them. printComparison joins the
 * two, so it has to run after the benchmarks, and the anchor path has to be set before them.
 * Answers are matched by row index, which works because both sides take their rows from
 * levelTableRows() in the same order.
 */
#include "table_vs_anchor.h"

#include <cstdio>
#include <optional>

#include "anchor_process.h"
#include "puzzle/solver.h"
#include "table_rows.h"

namespace table_bench {
namespace {

std::string& anchorProgram() {
  static std::string path;
  return path;
}

// The answers of the last run of each benchmark, compared once all have run.
struct Answers {
  std::optional<std::vector<int>> oursShortest;  // per row, -1 when not solved
  std::optional<std::vector<bool>> oursSolvable;
  // Filled only after a run without error, so an empty optional means there is nothing to compare.
  std::optional<std::vector<anchor::RowResult>> anchorShortest;
  std::optional<std::vector<anchor::RowResult>> anchorFeasible;
};
Answers& answers() {
  static Answers a;
  return a;
}

// Converted once and kept, since anchorBench asks for the rows inside its timed loop.
const std::vector<anchor::Row>& anchorRows() {
  static const std::vector<anchor::Row> rows = [] {
    std::vector<anchor::Row> r;
    for (const TableRow& t : levelTableRows()) r.push_back({t.level, {t.dealOrder.begin(), t.dealOrder.end()}});
    return r;
  }();
  return rows;
}

void BM_TableShortestOurs(benchmark::State& state) {
  // Fetched before the timed loop, so building the boards on first use is not measured.
  const auto& rows = levelTableRows();
  std::vector<int> lengths(rows.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto moves = puzzle::solveShort(rows[i].board, 1.0);
      lengths[i] = moves ? static_cast<int>(moves->size()) : -1;
    }
  }
  answers().oursShortest = lengths;
}

void BM_TableFeasibleOurs(benchmark::State& state) {
  const auto& rows = levelTableRows();
  std::vector<bool> solvable(rows.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      solvable[i] = puzzle::checkFeasible(rows[i].board) == puzzle::Feasibility::Solvable;
  }
  answers().oursSolvable = solvable;
}

// One run of the program per iteration; the wall time includes starting it and reading the rows, so its
// own per-row times are kept as the counter "own_ms" too.
void anchorBench(benchmark::State& state, bool feasibleOnly) {
  if (anchorProgram().empty()) {
    state.SkipWithError("no anchor program (configure with the anchor folder present, or pass --anchor PATH)");
    return;
  }
  anchor::Run run;
  for (auto _ : state) {
    run = anchor::solveRows(anchorProgram(), anchorRows(), feasibleOnly);
    // Returning here keeps the rows of a failed run out of the answers.
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      return;
    }
  }
  // Sums the rows of the last iteration alone, whereas the reported wall time is an average over
  // the iterations.
  double own = 0;
  for (const anchor::RowResult& r : run.rows) own += r.ms;
  state.counters["own_ms"] = own;
  (feasibleOnly ? answers().anchorFeasible : answers().anchorShortest) = run.rows;
}
void BM_TableShortestAnchor(benchmark::State& state) { anchorBench(state, false); }
void BM_TableFeasibleAnchor(benchmark::State& state) { anchorBench(state, true); }

// Medians of five runs each; the shortest-length runs take about a second, one iteration is plenty.
BENCHMARK(BM_TableShortestOurs)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableShortestAnchor)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// With no fixed iteration count, the library repeats the pass until it has run long enough to
// measure.
BENCHMARK(BM_TableFeasibleOurs)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Real time matters here: the work happens in another process, and the library would otherwise
// choose the iteration count from this process's own CPU time.
BENCHMARK(BM_TableFeasibleAnchor)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Gives for example "3/4 lengths equal, first difference level 7: ours 12, anchor 11". Unproven
// anchor lengths are counted apart and still take part in the comparison.
std::string shortestAgreement() {
  const Answers& a = answers();
  if (!a.oursShortest || !a.anchorShortest) return "not compared";
  int equal = 0, unproven = 0;
  std::string first;
  for (std::size_t i = 0; i < a.oursShortest->size(); ++i) {
    const anchor::RowResult& r = (*a.anchorShortest)[i];
    if (!r.minimal) ++unproven;
    // A row that neither side solved has -1 on both and counts as equal.
    if (r.length == (*a.oursShortest)[i]) {
      ++equal;
    } else if (first.empty()) {
      first = ", first difference level " + std::to_string(r.level) + ": ours " + std::to_string((*a.oursShortest)[i]) +
              ", anchor " + std::to_string(r.length);
    }
  }
  std::string s = std::to_string(equal) + "/" + std::to_string(a.oursShortest->size()) + " lengths equal" + first;
  if (unproven) s += ", " + std::to_string(unproven) + " anchor lengths not proven minimal";
  return s;
}

std::string feasibleAgreement() {
  const Answers& a = answers();
  if (!a.oursSolvable || !a.anchorFeasible) return "not compared";
  int equal = 0;
  for (std::size_t i = 0; i < a.oursSolvable->size(); ++i) {
    const anchor::RowResult& r = (*a.anchorFeasible)[i];
    // The test of decided comes first because an undecided row also carries a value in solvable,
    // which must not pass for a "no".
    equal += r.decided && r.solvable == (*a.oursSolvable)[i];
  }
  return std::to_string(equal) + "/" + std::to_string(a.oursSolvable->size()) + " answers equal";
}

// The pattern must take exactly one double; output beyond 31 characters is cut off.
std::string format(const char* pattern, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, pattern, v);
  return buf;
}

void printRow(const MedianRecorder& medians, const char* figure, const std::string& ours, const std::string& theirs,
              const std::string& agreement) {
  // Either pointer is null when that benchmark was filtered out or failed; its columns then show
  // "-".
  const MedianRecorder::Median* o = medians.find(ours);
  const MedianRecorder::Median* t = medians.find(theirs);
  const double own = t && t->counters.count("own_ms") ? t->counters.at("own_ms") : 0;
  const std::string ours_ms = o ? format("%.1f", o->realMs) : "-";
  const std::string wall_ms = t ? format("%.1f", t->realMs) : "-";
  const std::string own_ms = own > 0 ? format("%.1f", own) : "-";
  // Below 1 means ours was faster: 50 ms against 100 ms gives "0.50x". The check for a positive
  // divisor avoids dividing by zero.
  const std::string ratio = o && t && t->realMs > 0 ? format("%.2fx", o->realMs / t->realMs) : "-";
  const std::string own_ratio = o && own > 0 ? format("%.2fx", o->realMs / own) : "-";
  std::printf("%-22s %10s %12s %12s %8s %13s  %s\n", figure, ours_ms.c_str(), wall_ms.c_str(), own_ms.c_str(),
              ratio.c_str(), own_ratio.c_str(), agreement.c_str());
}

}  // namespace

void setAnchorProgram(std::string path) { anchorProgram() = std::move(path); }

void MedianRecorder::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& r : runs) {
    // Repetitions also yield other aggregates, such as the mean and the standard deviation; only
    // the median is kept.
    if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median" || r.error_occurred) continue;
    Median m;
    // Adjusted times are in the benchmark's unit, milliseconds for every benchmark compared here.
    m.realMs = r.GetAdjustedRealTime();
    for (const auto& [name, counter] : r.counters) m.counters[name] = counter.value;
    // The function name leaves out suffixes such as "/repeats:5", so find() works with the bare
    // name. Variants of one function with different arguments would overwrite each other here.
    medians_[r.run_name.function_name] = m;
  }
}

const MedianRecorder::Median* MedianRecorder::find(const std::string& benchmark) const {
  const auto it = medians_.find(benchmark);
  return it == medians_.end() ? nullptr : &it->second;
}

void printComparison(const MedianRecorder& medians) {
  // Prints nothing when a filter left out both of our table benchmarks, even if the anchor's ran.
  if (!medians.find("BM_TableShortestOurs") && !medians.find("BM_TableFeasibleOurs")) return;
  std::printf("\nLevel table, %zu rows, wall medians (ms). Anchor: %s\n", levelTableRows().size(),
              anchorProgram().empty() ? "none" : anchorProgram().c_str());
  std::printf("%-22s %10s %12s %12s %8s %13s  %s\n", "figure", "ours", "anchor wall", "anchor own", "ratio",
              "ratio to own", "answers");
  printRow(medians, "proven-shortest length", "BM_TableShortestOurs", "BM_TableShortestAnchor", shortestAgreement());
  printRow(medians, "feasibility", "BM_TableFeasibleOurs", "BM_TableFeasibleAnchor", feasibleAgreement());
  std::printf(
      "(anchor wall: the whole program run; anchor own: the sum of its per-row times; ratio = ours / anchor)\n");
}

}  // namespace table_bench
