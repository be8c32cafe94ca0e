#pragma once
// Runs the independent solver we measure against as a program of its own: the rows go in on its standard
// input, one result line per row comes back. Nothing of it is linked into this benchmark.
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace anchor {

struct Row {
  int level = 0;
  std::vector<int> dealOrder;  // entry j-1: position index of ball j
};

struct RowResult {
  int level = 0;
  bool solvable = false;
  bool decided = false;  // "yes" or "no", not "unknown"
  int length = -1;       // moves of the solution it found; -1 without one
  bool minimal = false;  // the length is proven shortest
  double ms = 0;         // its own time for the row
};

struct Run {
  std::vector<RowResult> rows;  // in input order
  std::string error;            // empty when the program ran and every row came back
};

/// Runs `program` on the rows; `feasibleOnly` asks for its feasibility pass alone.
[[nodiscard]] Run solveRows(const std::string& program, std::span<const Row> rows, bool feasibleOnly);

/// Parses one result line ("3 C=3 tubes=5 solvable=yes length=12 minimal=yes nodes=46 ms=0.06").
[[nodiscard]] std::optional<RowResult> parseResultLine(const std::string& line);

}  // namespace anchor
