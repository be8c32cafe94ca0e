#pragma once
// Solver for the tube-and-ball board: one ball per move, onto an empty tube or onto a tube that is not full
// and whose top ball has the same colour. Pure logic, no engine dependency; every function is reentrant.
//
// The search works on canonical states (tubes sorted, so that boards differing only by the order of their
// tubes are one state) and leaves out only moves that provably cannot be needed, so an exhausted search is
// a proof that the board cannot be won:
//  - no ball leaves a single-colour tube for an empty tube (splitting a tube of one colour never helps);
//  - once all four balls of a colour sit in single-colour tubes, merging them is the only move looked at
//    (such balls can never be covered again, so merging them loses nothing);
//  - solve() and checkFeasible() treat the ways of sharing the top runs of one colour among the tubes
//    topped with it as one state (they all reach each other), and turn the result back into single moves.
// These rules assume no colour has more than four balls; other boards get a plain search.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "puzzle/rules.h"

namespace puzzle {

inline constexpr int kMaxTubes = 15;

/// Board as the solver sees it: colour per slot, bottom (index 0) to top (index 3), 0 = empty.
/// Balls sit from the bottom up with no gaps; colours are 1..15.
struct SolverBoard {
  int tubeCount = 0;
  std::array<std::array<std::uint8_t, rules::kSlots>, kMaxTubes> tubes{};
  friend bool operator==(const SolverBoard&, const SolverBoard&) = default;
};

/// One move, tube numbers 1-based as the player sees them.
struct SolverMove {
  int from = 0;
  int to = 0;
  friend bool operator==(const SolverMove&, const SolverMove&) = default;
};

enum class Feasibility { Solvable, Unsolvable, Undecided };

/// checkFeasible's default budget: random deals of up to 13 colours average well under a millisecond and
/// are all settled in the surveys of bench/solver.
inline constexpr std::size_t kFeasibilityBudget = 20000;
/// Default state budget of solve(): enough for every level and for random deals the game accepts.
inline constexpr std::size_t kSolveBudget = 1'000'000;

/// Builds the starting board of a deal: dealOrder[j-1] is the position index p (1..size) of ball j, tube
/// ceil(p/4), slot ((p-1) mod 4)+1; ball j has colour ((j-1) mod C)+1 with C = size/4.
/// Throws std::invalid_argument unless size is a positive multiple of 4, tubeCount is 1..15 and large
/// enough, and dealOrder is a permutation of 1..size.
[[nodiscard]] SolverBoard boardFromDealOrder(std::span<const int> dealOrder, int tubeCount);

/// Tubes holding four balls of one colour.
[[nodiscard]] int completeTubeCount(const SolverBoard& board);
/// Complete tubes needed to win: tubeCount-1 for 2 or 3 tubes, else tubeCount-2.
[[nodiscard]] int neededCompleteTubes(int tubeCount);
[[nodiscard]] bool isWon(const SolverBoard& board);

/// Whether the move is legal on the board (tubes 1-based).
[[nodiscard]] bool isLegalMove(const SolverBoard& board, SolverMove move);
/// Applies a legal move; returns false (board untouched) for an illegal one.
bool applyMove(SolverBoard& board, SolverMove move);

/// Finds a winning sequence of moves (not necessarily the shortest) by a depth-first search guided by how
/// far each state is from sorted, storing at most maxStates distinct states. An empty vector for a board
/// that is already won; nullopt when the board is malformed, cannot be won, or the budget ran out.
[[nodiscard]] std::optional<std::vector<SolverMove>> solve(const SolverBoard& board,
                                                           std::size_t maxStates = kSolveBudget);

/// Like solve() but a weighted A* search: the result is at most `weight` times as long as the shortest
/// solution (weight 1 gives a shortest one). Slower and hungrier than solve(); meant for tools and hints.
[[nodiscard]] std::optional<std::vector<SolverMove>> solveShort(const SolverBoard& board, double weight,
                                                                std::size_t maxStates = kSolveBudget);

/// solveShort's search taken in steps, so a caller that must keep its frames (the play screen's hint) can
/// spread it over them: each advance() expands at most the given number of states, and the steps together
/// do exactly what one solveShort call does, whatever their sizes. A finished search frees its states.
class ShortestSearch {
 public:
  enum class Status {
    Running,      ///< advance() again
    Solved,       ///< moves() holds the solution (empty: the board is won already)
    Unsolvable,   ///< every reachable state was looked at (or the board is malformed)
    OutOfBudget,  ///< maxStates distinct states were stored without settling it
  };

  explicit ShortestSearch(const SolverBoard& board, double weight = 1.0, std::size_t maxStates = kSolveBudget);
  ~ShortestSearch();
  ShortestSearch(ShortestSearch&&) noexcept;
  ShortestSearch& operator=(ShortestSearch&&) noexcept;

  /// Expands at most `expansions` more states (SIZE_MAX: to the end); returns the status after.
  Status advance(std::size_t expansions);
  [[nodiscard]] Status status() const;
  /// The winning moves once Solved, tube numbers as the board's own; empty before.
  [[nodiscard]] const std::vector<SolverMove>& moves() const;
  /// States expanded so far.
  [[nodiscard]] std::size_t expanded() const;
  /// Distinct states stored so far (what the search holds in memory, about 40 bytes each, until it ends).
  [[nodiscard]] std::size_t stored() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Bounded feasibility: Solvable when a win was found, Unsolvable when every reachable state was looked at
/// (also for a malformed board), Undecided when maxStates distinct states did not settle it.
[[nodiscard]] Feasibility checkFeasible(const SolverBoard& board, std::size_t maxStates = kFeasibilityBudget);

/// What one search did, for benchmarks and the level designer's rating.
struct SearchStats {
  Feasibility result = Feasibility::Undecided;
  std::size_t states = 0;         ///< distinct states stored
  std::size_t expanded = 0;       ///< states whose moves were generated
  std::vector<SolverMove> moves;  ///< the winning moves when result is Solvable
};
/// solve()'s search with its effort reported; the moves are only worked out when asked for.
[[nodiscard]] SearchStats searchWithStats(const SolverBoard& board, std::size_t maxStates, bool wantMoves = true);

/// How hard a board is for a player: the work it takes, and how easily it is lost on the way.
struct Difficulty {
  int moves = 0;   ///< length of a shortest solution
  int traps = 0;   ///< moves that would make the board unwinnable, over the positions of that solution
  int rating = 0;  ///< moves + traps; the level designer orders levels by it
  friend bool operator==(const Difficulty&, const Difficulty&) = default;
};
/// Budget of the feasibility check behind each trap; moves it cannot settle are not counted as traps.
inline constexpr std::size_t kRatingFeasibilityBudget = 200000;
/// Rates a board; nullopt when solveShort(board, 1, maxStates) finds no solution. Deterministic.
[[nodiscard]] std::optional<Difficulty> rateDifficulty(const SolverBoard& board, std::size_t maxStates = 2'000'000);

/// A lower bound on the number of moves still needed when every colour has four balls and all must be
/// sorted (balls above a break must move; of the bottom runs of one colour all but the largest must
/// move); 0 for other boards, where it would not be a bound.
[[nodiscard]] int movesLowerBound(const SolverBoard& board);

}  // namespace puzzle
