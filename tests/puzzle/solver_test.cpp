/*
 * Tests the puzzle rules, the solvers and the difficulty rating on boards written as strings,
 * fixed deals and seeded random ones. Verdicts and move lists are checked against the naive
 * reference game: replayWins confirms that a solution is legal and ends in a win, and shortestWin
 * gives the true answer on boards small enough for exhaustive search. The last tests drive
 * ShortestSearch step by step and compare it with a single solveShort call. Seeds are fixed, so a
 * failing board comes up again on the next run with the same standard library.
 */
#include "puzzle/solver.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "reference_game.h"

namespace {

using puzzle::Feasibility;
using puzzle::SolverBoard;

// One string per tube, bottom ball first, one hex digit per colour.
SolverBoard board(const std::vector<std::string>& tubes) {
  // Each string may hold at most four digits, one per slot. Characters are read in base 16, so
  // colours 10 to 13 are written a to d, and an empty string leaves its tube as SolverBoard
  // initialises it.
  SolverBoard b;
  b.tubeCount = static_cast<int>(tubes.size());
  for (std::size_t i = 0; i < tubes.size(); ++i)
    for (std::size_t s = 0; s < tubes[i].size(); ++s)
      b.tubes[i][s] = static_cast<std::uint8_t>(std::stoi(tubes[i].substr(s, 1), nullptr, 16));
  return b;
}

// Shuffles the positions 1 to 4 * colours, which fill the first tubes completely and leave the
// last two empty. The outcome of std::shuffle is not fixed by the standard, so another library may
// deal different boards from the same seed.
SolverBoard randomDeal(std::mt19937_64& rng, int colours) {
  std::vector<int> order(static_cast<std::size_t>(colours) * 4);
  std::iota(order.begin(), order.end(), 1);
  std::shuffle(order.begin(), order.end(), rng);
  return puzzle::boardFromDealOrder(order, colours + 2);
}

TEST(DealOrder, PutsBallJAtItsPositionWithColourFromItsNumber) {
  // Level 3's row: ball 1 (colour 1) at position 11 = tube 3 slot 3, ball 2 (colour 2) at 4 = tube 1 top...
  const std::vector<int> row = {11, 4, 6, 5, 3, 9, 8, 10, 2, 7, 1, 12};
  // Positions 1 to 4 are taken by balls 11, 9, 5 and 2; with three colours these are 2, 3, 2 and
  // 2, hence "2322" from the bottom.
  EXPECT_EQ(puzzle::boardFromDealOrder(row, 5), board({"2322", "1311", "3213", "", ""}));
}

TEST(DealOrder, RejectsWhatIsNotADeal) {
  struct Case {
    const char* what;
    std::vector<int> order;
    int tubes;
  };
  // The limit on a position is the number of balls, not of slots: 9 would fit in three tubes, yet
  // a deal of eight balls must refuse it. The repeated 7 also leaves position 8 without a ball.
  const std::vector<Case> cases = {
      {"empty", {}, 3},
      {"not a multiple of four", {1, 2, 3, 4, 5, 6}, 3},
      {"repeated position", {1, 2, 3, 4, 5, 6, 7, 7}, 3},
      {"position past the balls", {1, 2, 3, 4, 5, 6, 7, 9}, 3},
      {"position zero", {0, 1, 2, 3}, 2},
      {"more balls than slots", {1, 2, 3, 4, 5, 6, 7, 8}, 1},
      {"too many tubes", {1, 2, 3, 4}, 16},
  };
  for (const Case& c : cases)
    EXPECT_THROW((void)puzzle::boardFromDealOrder(c.order, c.tubes), std::invalid_argument) << c.what;
}

TEST(WinRule, CountsCompleteTubesAgainstTheTubeCount) {
  struct Case {
    std::vector<std::string> tubes;
    int complete;
    bool won;
  };
  const std::vector<Case> cases = {
      {{"1111", ""}, 1, true},  // two tubes need one
      {{"11", "11"}, 0, false},
      {{"1111", "2222", ""}, 2, true},  // three tubes need two
      {{"1111", "222", "2"}, 1, false},
      {{"1111", "2222", "3333", "", ""}, 3, true},  // five tubes need three
      {{"1111", "2222", "333", "3", ""}, 2, false},
      {{"1112", "2221", "3333", "", ""}, 1, false},  // full but mixed is not complete
      {{"1111", "2222", "3333", "4444", "", ""}, 4, true},
  };
  for (const Case& c : cases) {
    const SolverBoard b = board(c.tubes);
    EXPECT_EQ(puzzle::completeTubeCount(b), c.complete) << c.tubes[0];
    EXPECT_EQ(puzzle::isWon(b), c.won) << c.tubes[0];
  }
  // Boards of two or three tubes may leave one tube incomplete, larger ones two, so 5 tubes need 3
  // and 15 need 13.
  EXPECT_EQ(puzzle::neededCompleteTubes(2), 1);
  EXPECT_EQ(puzzle::neededCompleteTubes(3), 2);
  EXPECT_EQ(puzzle::neededCompleteTubes(5), 3);
  EXPECT_EQ(puzzle::neededCompleteTubes(15), 13);
}

TEST(Moves, FollowTheRules) {
  // The top ball is the last digit, so tube 1 offers colour 2. Moves name tubes from 1, which puts
  // both 0 and 6 off this board.
  SolverBoard b = board({"12", "2", "", "1112", "1"});
  EXPECT_TRUE(puzzle::isLegalMove(b, {1, 2}));   // onto the same colour
  EXPECT_TRUE(puzzle::isLegalMove(b, {1, 3}));   // into an empty tube
  EXPECT_TRUE(puzzle::isLegalMove(b, {4, 1}));   // from a full tube
  EXPECT_FALSE(puzzle::isLegalMove(b, {2, 4}));  // onto a full tube
  EXPECT_FALSE(puzzle::isLegalMove(b, {2, 5}));  // onto another colour
  EXPECT_FALSE(puzzle::isLegalMove(b, {3, 1}));  // from an empty tube
  EXPECT_FALSE(puzzle::isLegalMove(b, {1, 1}));
  EXPECT_FALSE(puzzle::isLegalMove(b, {0, 1}));
  EXPECT_FALSE(puzzle::isLegalMove(b, {1, 6}));
  ASSERT_TRUE(puzzle::applyMove(b, {1, 2}));
  EXPECT_EQ(b, board({"1", "22", "", "1112", "1"}));
  // A refused move must report false and leave the board untouched, which the comparison after it
  // confirms.
  EXPECT_FALSE(puzzle::applyMove(b, {2, 1}));  // 2 onto 1
  EXPECT_EQ(b, board({"1", "22", "", "1112", "1"}));
}

TEST(Solver, WonBoardNeedsNoMoves) {
  const SolverBoard b = board({"1111", "2222", "3333", "", ""});
  const auto moves = puzzle::solve(b);
  ASSERT_TRUE(moves.has_value());
  // An empty list means already won; nullopt would mean that no solution was found.
  EXPECT_TRUE(moves->empty());
  EXPECT_EQ(puzzle::checkFeasible(b, 10), Feasibility::Solvable);
}

TEST(Solver, TwoTubesOfOneColour) {
  const SolverBoard b = board({"11", "11"});
  const auto moves = puzzle::solve(b);
  ASSERT_TRUE(moves.has_value());
  EXPECT_TRUE(reference::replayWins(b, *moves));
  const auto shortest = puzzle::solveShort(b, 1.0);
  ASSERT_TRUE(shortest.has_value());
  // Two tubes need one complete tube, so both balls of one tube move onto the other, one per move.
  // The length of solve's answer is not checked, since it only has to win.
  EXPECT_EQ(shortest->size(), 2u);
}

TEST(Solver, BoardsThatCannotBeWon) {
  const std::vector<std::vector<std::string>> boards = {
      {"1212", "2121"},      // both full, no move at all
      {"1221", "1221", ""},  // the only three-tube deal (with its colour swap) that cannot be won
      {"3312", "3221", "1312", ""},
  };
  for (const auto& tubes : boards) {
    const SolverBoard b = board(tubes);
    // The reference search confirms the premise first, so a wrongly typed board is reported as
    // such and not as a solver error.
    ASSERT_FALSE(reference::shortestWin(b).has_value()) << tubes[0] << ": the test board is winnable";
    EXPECT_EQ(puzzle::checkFeasible(b, 1'000'000), Feasibility::Unsolvable) << tubes[0];
    EXPECT_FALSE(puzzle::solve(b).has_value()) << tubes[0];
    EXPECT_FALSE(puzzle::solveShort(b, 1.0).has_value()) << tubes[0];
  }
}

TEST(Solver, DealOfTenTubesThatCannotBeWon) {
  // One of the rare full deals with two spare tubes and no way to win (found by random dealing).
  const std::vector<int> row = {29, 31, 26, 1,  2,  12, 24, 14, 7,  23, 5,  9,  17, 27, 32, 6,
                                4,  25, 22, 20, 10, 13, 30, 15, 19, 3,  21, 28, 18, 11, 16, 8};
  const SolverBoard b = puzzle::boardFromDealOrder(row, 10);
  // The verdict must be Unsolvable within the budget; Undecided would mean the search gave up
  // before proving it.
  EXPECT_EQ(puzzle::checkFeasible(b, 1'000'000), Feasibility::Unsolvable);
  EXPECT_FALSE(puzzle::solve(b).has_value());
}

TEST(Solver, RunsOutOfBudgetAsUndecided) {
  std::mt19937_64 rng(11);
  const SolverBoard b = randomDeal(rng, 13);
  EXPECT_EQ(puzzle::checkFeasible(b, 1), Feasibility::Undecided);
  // solve returns nullopt both when its budget runs out and when no win exists. Callers who must
  // tell these apart need checkFeasible.
  EXPECT_FALSE(puzzle::solve(b, 1).has_value());
}

TEST(Solver, MalformedBoardsAreNotSolved) {
  SolverBoard gap = board({"11", "11", ""});
  gap.tubes[2] = {0, 1, 0, 0};  // a ball floating above an empty slot
  SolverBoard outside = board({"1111", ""});
  // The two tubes inside tubeCount already form a won board, so this case passes only if the stray
  // ball is noticed before the win is accepted.
  outside.tubes[5] = {2, 0, 0, 0};  // a ball in a tube past tubeCount
  SolverBoard tooMany = board({"1111"});
  tooMany.tubeCount = 16;
  for (const SolverBoard& b : {gap, outside, tooMany}) {
    EXPECT_EQ(puzzle::checkFeasible(b, 1000), Feasibility::Unsolvable);
    EXPECT_FALSE(puzzle::solve(b).has_value());
    EXPECT_FALSE(puzzle::solveShort(b, 1.0).has_value());
  }
}

// The pruning and grouping of the search must never change the answer: compare with plain breadth-first
// search over all legal moves on many small boards, including tight ones that often cannot be won and ones
// whose colours do not have four balls each.
TEST(Solver, AgreesWithExhaustiveSearchOnSmallBoards) {
  struct Shape {
    int colours;
    int tubes;
    bool fourEach;
  };
  const std::vector<Shape> shapes = {{2, 3, true}, {2, 4, true}, {3, 4, true},  {3, 5, true},
                                     {4, 5, true}, {4, 6, true}, {3, 5, false}, {4, 5, false}};
  std::mt19937_64 rng(2024);
  int unsolvable = 0;
  for (const Shape& shape : shapes) {
    for (int k = 0; k < 25; ++k) {
      std::vector<int> balls;
      for (int c = 1; c <= shape.colours; ++c) {
        // Uneven shapes get 1 to 6 balls per colour. A colour with fewer than four can't complete
        // a tube, and one with more leaves extra balls behind.
        const int count = shape.fourEach ? 4 : 1 + static_cast<int>(rng() % 6);
        balls.insert(balls.end(), static_cast<std::size_t>(count), c);
      }
      // Keeps at least one slot free, since a completely full board has no move. Only four uneven
      // colours on five tubes can exceed the limit: 24 balls are cut to 19, all taken from colour
      // 4 because the list is not shuffled yet.
      if (static_cast<int>(balls.size()) > 4 * shape.tubes - 1)
        balls.resize(static_cast<std::size_t>(4 * shape.tubes - 1));
      std::shuffle(balls.begin(), balls.end(), rng);
      SolverBoard b;
      b.tubeCount = shape.tubes;
      std::vector<int> height(static_cast<std::size_t>(shape.tubes), 0);
      for (int colour : balls) {
        std::size_t t;
        // Draws again while the chosen tube is full. This ends because there are fewer balls than
        // slots, and filling by height leaves no gap under a ball.
        do t = rng() % static_cast<std::size_t>(shape.tubes);
        while (height[t] == 4);
        b.tubes[t][static_cast<std::size_t>(height[t]++)] = static_cast<std::uint8_t>(colour);
      }
      const std::optional<int> expected = reference::shortestWin(b);
      const std::string where =
          "shape " + std::to_string(shape.colours) + "/" + std::to_string(shape.tubes) + " board " + std::to_string(k);
      unsolvable += expected ? 0 : 1;
      EXPECT_EQ(puzzle::checkFeasible(b, 10'000'000), expected ? Feasibility::Solvable : Feasibility::Unsolvable)
          << where;
      const auto moves = puzzle::solve(b);
      ASSERT_EQ(moves.has_value(), expected.has_value()) << where;
      if (moves) {
        EXPECT_TRUE(reference::replayWins(b, *moves)) << where;
      }
      const auto shortest = puzzle::solveShort(b, 1.0);
      ASSERT_EQ(shortest.has_value(), expected.has_value()) << where;
      if (shortest) {
        // With 1.0 the result must be as short as the exhaustive search's. The random deals below
        // use 2.0 and are only required to win.
        EXPECT_EQ(static_cast<int>(shortest->size()), *expected) << where;
        EXPECT_TRUE(reference::replayWins(b, *shortest)) << where;
        // A bound may equal the shortest length but not exceed it: a board won in 5 moves allows
        // 5, not 6.
        EXPECT_LE(puzzle::movesLowerBound(b), *expected) << where;
      }
    }
  }
  // Of the 200 boards, at least 21 must be unwinnable.
  EXPECT_GT(unsolvable, 20);  // the boards must exercise both answers
}

TEST(Solver, WinsRandomDealsOfEveryBand) {
  std::mt19937_64 rng(7);
  for (int colours = 3; colours <= 13; ++colours) {
    for (int k = 0; k < 4; ++k) {
      const SolverBoard b = randomDeal(rng, colours);
      // Skips deals that are unwinnable or undecided; for the rest, solve must succeed within its
      // own default budget.
      if (puzzle::checkFeasible(b, 1'000'000) != Feasibility::Solvable) continue;
      const auto moves = puzzle::solve(b);
      ASSERT_TRUE(moves.has_value()) << colours;
      EXPECT_TRUE(reference::replayWins(b, *moves)) << colours;
      const auto shorter = puzzle::solveShort(b, 2.0);
      ASSERT_TRUE(shorter.has_value()) << colours;
      EXPECT_TRUE(reference::replayWins(b, *shorter)) << colours;
    }
  }
}

TEST(Difficulty, CountsAShortestSolutionAndItsTraps) {
  const SolverBoard b = board({"1212", "2121", "", ""});
  const auto d = puzzle::rateDifficulty(b);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->moves, reference::shortestWin(b).value());
  EXPECT_EQ(d->rating, d->moves + d->traps);
  // A board that can't be won has no rating, not a very high one.
  EXPECT_FALSE(puzzle::rateDifficulty(board({"1221", "1221", ""})).has_value());
}

}  // namespace

namespace {

using Status = puzzle::ShortestSearch::Status;

// Runs a search to its end in steps of `chunk` expansions.
puzzle::ShortestSearch searchInSteps(const SolverBoard& b, std::size_t chunk, std::size_t maxStates) {
  puzzle::ShortestSearch search(b, 1.0, maxStates);
  while (search.status() == Status::Running) search.advance(chunk);
  return search;
}

TEST(ShortestSearch, StepsOfAnySizeEndAsOneCallDoesAndEachStepKeepsToItsSize) {
  std::mt19937_64 rng(31);
  std::vector<SolverBoard> boards = {board({"1212", "2121", "", ""}), board({"3312", "3221", "1312", ""})};
  for (int colours : {3, 5, 8, 13}) boards.push_back(randomDeal(rng, colours));
  for (const SolverBoard& b : boards) {
    const auto whole = puzzle::solveShort(b, 1.0);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{2000}, SIZE_MAX}) {
      // The constructor's default arguments are used here, so they must lead to the same result as
      // solveShort with 1.0.
      puzzle::ShortestSearch search(b);
      std::size_t steps = 0;
      while (search.status() == Status::Running) {
        const std::size_t before = search.expanded();
        search.advance(chunk);
        // The chunk is an upper limit on expansions, so a step may do less, for example when the
        // search ends partway.
        EXPECT_LE(search.expanded() - before, chunk);
        ++steps;
      }
      ASSERT_EQ(search.status() == Status::Solved, whole.has_value()) << "chunk " << chunk;
      if (whole) {
        // The move lists must be identical, not merely equally long, so pausing may not alter the
        // order in which states are explored.
        EXPECT_EQ(search.moves(), *whole) << "chunk " << chunk;
      }
      if (chunk == 1) {
        EXPECT_GE(steps, search.expanded()) << "one expansion a step";
      }
    }
  }
}

TEST(ShortestSearch, SaysWhyItEnded) {
  SolverBoard gap = board({"11", "11", ""});
  gap.tubes[2] = {0, 1, 0, 0};
  // Same seed and colour count as in the budget test above, so this is the same deal; three states
  // are far too few for it.
  std::mt19937_64 rng(11);
  const SolverBoard hard = randomDeal(rng, 13);
  struct Case {
    const char* what;
    SolverBoard b;
    std::size_t maxStates;
    Status status;
    std::size_t moves;
  };
  // Moves stay empty unless the search is Solved. In the second case tube 2 is complete and four
  // tubes need two, so moving the single 1 onto "111" wins.
  const Case cases[] = {
      {"won already", board({"1111", "2222", "", ""}), puzzle::kSolveBudget, Status::Solved, 0},
      {"one move from won", board({"111", "2222", "1", ""}), puzzle::kSolveBudget, Status::Solved, 1},
      {"no way to win", board({"1221", "1221", ""}), puzzle::kSolveBudget, Status::Unsolvable, 0},
      {"malformed", gap, puzzle::kSolveBudget, Status::Unsolvable, 0},
      {"out of room", hard, 3, Status::OutOfBudget, 0},
  };
  for (const Case& c : cases) {
    puzzle::ShortestSearch s = searchInSteps(c.b, 100, c.maxStates);
    EXPECT_EQ(s.status(), c.status) << c.what;
    EXPECT_EQ(s.moves().size(), c.moves) << c.what;
    EXPECT_EQ(s.advance(100), c.status) << c.what << ": an ended search stays ended";
  }
}

}  // namespace
