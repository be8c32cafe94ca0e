#include "puzzle/random_deal.h"

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "puzzle/solver.h"

namespace random_deal {
namespace {

// Where each value stands among entries 0..n (n below 64), and the first positions of the values that stand
// more than once. The next pair to redraw is then the lowest such first position and its value's second one.
class DuplicateIndex {
 public:
  static constexpr int kMaxValue = 127;

  DuplicateIndex(const int* order, int n) {
    for (int i = 0; i <= n; ++i) add(order[i], i);
  }

  /// The next pair (i, j), i < j, order[i] == order[j]; false when every value stands once.
  bool next(int& i, int& j) const {
    if (twiceFirsts_ == 0) return false;
    i = std::countr_zero(twiceFirsts_);
    const std::uint64_t at = at_[static_cast<std::size_t>(valueAt_[static_cast<std::size_t>(i)])];
    j = std::countr_zero(at & (at - 1));
    return true;
  }

  void move(int position, int from, int to) {
    setPositions(from, at_[static_cast<std::size_t>(from)] & ~bit(position));
    add(to, position);
  }

 private:
  static std::uint64_t bit(int position) { return std::uint64_t{1} << position; }

  void add(int value, int position) {
    valueAt_[static_cast<std::size_t>(position)] = value;
    setPositions(value, at_[static_cast<std::size_t>(value)] | bit(position));
  }

  void setPositions(int value, std::uint64_t positions) {
    std::uint64_t& at = at_[static_cast<std::size_t>(value)];
    if (std::popcount(at) > 1) twiceFirsts_ &= ~bit(std::countr_zero(at));
    at = positions;
    if (std::popcount(at) > 1) twiceFirsts_ |= bit(std::countr_zero(at));
  }

  std::array<std::uint64_t, kMaxValue + 1> at_{};
  std::array<int, 64> valueAt_{};
  std::uint64_t twiceFirsts_ = 0;
};

int redraw(puzzle::RandomSource& random, int n) {
  return static_cast<int>(random.systemRandom() % static_cast<std::uint32_t>(n) + 1u);
}

bool fitsTheIndex(const int* order, int n) {
  if (n >= 64) return false;
  for (int i = 0; i <= n; ++i)
    if (order[i] < 0 || order[i] > DuplicateIndex::kMaxValue) return false;
  return true;
}

// The scan itself, for tables the index cannot hold (never the game's: at most 52 balls, values 1..52).
void removeByScanning(puzzle::RandomSource& random, int* order, int n) {
  for (bool again = true; again;) {
    again = false;
    for (int i = 0; i <= n && !again; ++i)
      for (int j = i + 1; j <= n; ++j)
        if (order[i] == order[j]) {
          order[j] = redraw(random, n);
          again = true;
          break;
        }
  }
}

}  // namespace

void removeDuplicates(puzzle::RandomSource& random, int* order, int n) {
  if (n < 1) return;
  if (!fitsTheIndex(order, n)) {
    removeByScanning(random, order, n);
    return;
  }
  DuplicateIndex index(order, n);
  int i = 0;
  int j = 0;
  while (index.next(i, j)) {
    const int value = redraw(random, n);
    index.move(j, order[j], value);
    order[j] = value;
  }
}

void draw(puzzle::RandomSource& random, int* order, int n) {
  for (int j = 1; j <= n; ++j) order[j] = random.randomInt(1, n);
  removeDuplicates(random, order, n);
}

bool isPlayable(const int* order, int n, int tubeCount) {
  const puzzle::SolverBoard board =
      puzzle::boardFromDealOrder(std::span<const int>(order + 1, static_cast<std::size_t>(n)), tubeCount);
  return puzzle::checkFeasible(board) == puzzle::Feasibility::Solvable;
}

int redrawUntilPlayable(puzzle::RandomSource& random, int* order, int n, int tubeCount) {
  int attempts = 1;
  while (!isPlayable(order, n, tubeCount) && attempts < kMaxAttempts) {
    draw(random, order, n);
    ++attempts;
  }
  return attempts;
}

}  // namespace random_deal
