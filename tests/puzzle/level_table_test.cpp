/*
 * Checks the level table from outside: which levels have a row, whether the given rows are
 * unchanged, whether each row fits its band, and whether its board can be won. kBands supplies the
 * expected sizes, and levelsWithRows feeds the non-empty levels to the tests that check row
 * contents and wins. startBoard builds a board independently of boardFromDealOrder, so the two are
 * compared before solve runs. Wins are judged by replaying the moves in the reference game, not by
 * trusting the solver.
 */
#include "puzzle/level_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "puzzle/solver.h"
#include "reference_game.h"

namespace {

// Levels first to last, both included, share one board size. There are four balls to a colour, so
// 28 balls mean seven colours.
struct Band {
  int first, last, tubes, balls;
};
// The bands join without gaps from level 1 to 335. From level 3 on there are two more tubes than
// colours, as in 15 tubes for 52 / 4 = 13 colours; levels 1 and 2 have one spare.
const std::vector<Band> kBands = {{1, 1, 2, 4},       {2, 2, 3, 8},       {3, 4, 5, 12},      {5, 8, 6, 16},
                                  {9, 44, 7, 20},     {45, 80, 8, 24},    {81, 115, 9, 28},   {116, 150, 10, 32},
                                  {151, 185, 11, 36}, {186, 220, 12, 40}, {221, 255, 13, 44}, {256, 290, 14, 48},
                                  {291, 335, 15, 52}};

// Precondition: level lies in 1 to 335. The search result is dereferenced directly, so a level
// outside kBands has no band to return.
const Band& bandOf(int level) {
  return *std::find_if(kBands.begin(), kBands.end(),
                       [&](const Band& b) { return level >= b.first && level <= b.last; });
}

const std::map<int, std::vector<int>> kGiven = {
    {3, {11, 4, 6, 5, 3, 9, 8, 10, 2, 7, 1, 12}},
    {4, {7, 11, 4, 2, 8, 6, 9, 12, 1, 5, 3, 10}},
    {5, {8, 15, 6, 3, 2, 16, 4, 11, 12, 5, 1, 13, 10, 9, 7, 14}},
    {9, {1, 13, 19, 8, 2, 5, 18, 20, 15, 17, 3, 9, 14, 11, 12, 10, 16, 4, 6, 7}},
    {45, {11, 14, 6, 19, 9, 22, 15, 23, 12, 5, 24, 3, 4, 17, 1, 13, 8, 21, 2, 16, 10, 20, 18, 7}},
    {334, {30, 34, 21, 45, 13, 6,  16, 22, 46, 50, 10, 17, 3,  43, 44, 8,  48, 24, 27, 35, 49, 39, 2,  18, 36, 25,
           9,  20, 11, 40, 26, 12, 15, 32, 14, 7,  38, 1,  23, 42, 28, 37, 29, 52, 19, 41, 4,  5,  31, 47, 33, 51}},
};

std::vector<int> levelsWithRows() {
  std::vector<int> levels;
  for (int level = 1; level <= 335; ++level)
    if (!puzzle::levelTableRow(level).empty()) levels.push_back(level);
  return levels;
}

// The start board of a row, placed here by hand rather than by boardFromDealOrder.
puzzle::SolverBoard startBoard(std::span<const int> row, int tubes) {
  puzzle::SolverBoard b;
  b.tubeCount = tubes;
  const int colours = static_cast<int>(row.size()) / 4;
  for (std::size_t j = 0; j < row.size(); ++j) {
    const int p = row[j];
    // Positions count from 1, four to a tube, bottom up: 11 gives tube index 14 / 4 - 1 = 2 and
    // slot 10 % 4 = 2. Colours go round by ball, so with three colours balls 1, 4, 7 and 10 share
    // colour 1.
    b.tubes[static_cast<std::size_t>((p + 3) / 4 - 1)][static_cast<std::size_t>((p - 1) % 4)] =
        static_cast<std::uint8_t>(static_cast<int>(j) % colours + 1);
  }
  return b;
}

TEST(LevelTable, HasRowsForExactlyTheTableLevels) {
  for (int level = -2; level <= 400; ++level) {
    const bool expected = (level >= 3 && level <= 12) || (level >= 23 && level <= 256) ||
                          (level >= 258 && level <= 334 && level % 2 == 0);
    EXPECT_EQ(!puzzle::levelTableRow(level).empty(), expected) << "level " << level;
  }
  // 10 levels from 3 to 12, 234 from 23 to 256 and 39 even ones from 258 to 334 make 283.
  EXPECT_EQ(levelsWithRows().size(), 283u);
}

TEST(LevelTable, KeepsTheGivenRowsVerbatim) {
  for (const auto& [level, row] : kGiven) {
    const auto actual = puzzle::levelTableRow(level);
    EXPECT_EQ(std::vector<int>(actual.begin(), actual.end()), row) << "level " << level;
  }
}

TEST(LevelTable, Levels50And53ReplayLevel45) {
  const auto row45 = puzzle::levelTableRow(45);
  for (int level : {50, 53}) {
    const auto row = puzzle::levelTableRow(level);
    // Equal pointers mean the levels share one stored row; a copy with the same numbers would fail
    // here.
    EXPECT_EQ(row.data(), row45.data()) << "level " << level;
    EXPECT_EQ(row.size(), row45.size()) << "level " << level;
  }
}

TEST(LevelTable, EveryRowIsAPermutationOfItsBandsPositions) {
  for (int level : levelsWithRows()) {
    const auto row = puzzle::levelTableRow(level);
    std::vector<int> sorted(row.begin(), row.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(static_cast<std::size_t>(bandOf(level).balls));
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i) + 1;
    EXPECT_EQ(sorted, expected) << "level " << level;
  }
}

TEST(LevelTable, EveryRowStartsUnsortedAndIsWonBySolve) {
  for (int level : levelsWithRows()) {
    const Band& band = bandOf(level);
    const auto row = puzzle::levelTableRow(level);
    if (static_cast<int>(row.size()) != band.balls) continue;  // reported by the permutation test
    const puzzle::SolverBoard b = startBoard(row, band.tubes);
    ASSERT_EQ(puzzle::boardFromDealOrder(row, band.tubes), b) << "level " << level;
    const reference::Tubes tubes = reference::fromBoard(b);
    // The size is tested first, so tube[0] is not read on the empty spare tubes.
    for (const auto& tube : tubes)
      EXPECT_FALSE(tube.size() == 4 && std::count(tube.begin(), tube.end(), tube[0]) == 4)
          << "level " << level << " starts with a complete tube";
    const auto moves = puzzle::solve(b);
    ASSERT_TRUE(moves.has_value()) << "level " << level;
    EXPECT_TRUE(reference::replayWins(b, *moves)) << "level " << level;
  }
}

// The designer orders each band by rateDifficulty; the given rows stay where they are and the others must
// not be easier than a given row before them or harder than one after them. Rated here for the bands of up
// to seven colours, where rating is cheap; 50 and 53 replay level 45 and are left out.
TEST(LevelTable, DifficultyRisesThroughTheSmallerBands) {
  for (const Band& band : kBands) {
    if (band.balls > 28) continue;
    // Zero means nothing has been rated in this band yet. Both values restart with each band, so
    // ratings are not compared across a band's edge.
    int previousLevel = 0;
    int previousRating = 0;
    for (int level = band.first; level <= band.last; ++level) {
      const auto row = puzzle::levelTableRow(level);
      if (row.empty() || level == 50 || level == 53) continue;
      const auto d = puzzle::rateDifficulty(startBoard(row, band.tubes));
      ASSERT_TRUE(d.has_value()) << "level " << level;
      // Two neighbouring given rows are fixed, so their order is not judged: level 4 is not
      // compared with level 3. Level 5 opens a new band, and level 9 is still compared with level
      // 8.
      const bool bothGiven = kGiven.count(level) != 0 && kGiven.count(previousLevel) != 0;
      if (previousLevel != 0 && !bothGiven) {
        EXPECT_GE(d->rating, previousRating) << "level " << level << " is easier than level " << previousLevel;
      }
      previousLevel = level;
      previousRating = d->rating;
    }
  }
}

}  // namespace
