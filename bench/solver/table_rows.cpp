/*
 * Builds the boards for levels 1 to 335 once, on first use, skipping the empty rows.
 */
#include "table_rows.h"

#include "puzzle/level_table.h"

namespace table_bench {
namespace {
// Two spare tubes, but only one for 4 or 8 balls; 52 balls give 52 / 4 + 2 = 15.
int tubesForBalls(int balls) { return balls == 4 ? 2 : balls == 8 ? 3 : balls / 4 + 2; }
}  // namespace

const std::vector<TableRow>& levelTableRows() {
  static const std::vector<TableRow> rows = [] {
    std::vector<TableRow> r;
    for (int level = 1; level <= 335; ++level) {
      const auto row = puzzle::levelTableRow(level);
      if (row.empty()) continue;
      r.push_back(TableRow{level, row, puzzle::boardFromDealOrder(row, tubesForBalls(static_cast<int>(row.size())))});
    }
    return r;
  }();
  return rows;
}

}  // namespace table_bench
