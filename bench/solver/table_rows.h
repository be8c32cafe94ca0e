#pragma once
// The level table's rows as boards, the rows every table benchmark runs on.
#include <span>
#include <vector>

#include "puzzle/solver.h"

namespace table_bench {

struct TableRow {
  int level = 0;
  std::span<const int> dealOrder;
  puzzle::SolverBoard board;
};

/// Every level that has a row, in level order.
[[nodiscard]] const std::vector<TableRow>& levelTableRows();

}  // namespace table_bench
