#pragma once
// Our solver against the independent one on the whole level table: proven-shortest lengths and feasibility,
// wall medians of both, their ratio, and whether every answer agrees.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace table_bench {

/// The independent solver's program; empty means none, and its benchmarks report an error.
void setAnchorProgram(std::string path);

/// Prints the runs as usual and keeps the median of each benchmark for the comparison.
class MedianRecorder : public benchmark::ConsoleReporter {
 public:
  struct Median {
    double realMs = 0;
    std::map<std::string, double> counters;
  };
  void ReportRuns(const std::vector<Run>& runs) override;
  const Median* find(const std::string& benchmark) const;

 private:
  std::map<std::string, Median> medians_;
};

/// The comparison table, from the medians and the answers of the last runs.
void printComparison(const MedianRecorder& medians);

}  // namespace table_bench
