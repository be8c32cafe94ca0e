// The deal: where every ball starts. Table levels copy their row; the others (and level 1) are dealt at
// random on every start; level 2 has its own arrangement. The deal order and the dealt grid written here
// never change during play.
#include <algorithm>
#include <cstdint>
#include <span>

#include "engine/services/random.h"
#include "puzzle/level_table.h"
#include "puzzle/random_deal.h"
#include "screens/play/deal_ahead.h"
#include "screens/play/game_random.h"
#include "screens/play/play_area.h"
#include "shell/globals.h"

namespace {
constexpr int kLevelTwoOrder[] = {1, 2, 5, 6, 7, 3, 4, 8, 9, 10, 11, 12};
}  // namespace

void PlayArea::randomDeal() {
  GameRandom random;
  random_deal::draw(random, dealOrder_, ballCount);
}

void PlayArea::Check_Arry_DUP() {
  GameRandom random;
  random_deal::removeDuplicates(random, dealOrder_, ballCount);
}

void PlayArea::Change_DUP_Val(int index) {
  if (ballCount < 1 || index < 1 || index > ballCount) return;
  const std::uint32_t draw = eng::random().systemRandom();
  dealOrder_[index] = static_cast<int>(draw % static_cast<std::uint32_t>(ballCount) + 1u);
  Check_Arry_DUP();
}

void PlayArea::SetArrayMethod(int level) {
  (void)level;  // the row is looked up by SelectedLevel, which callers pass here too
  const std::span<const int> row = puzzle::levelTableRow(SelectedLevel);
  // A row always has its band's ball count; one that does not (a level outside its band) is not ours.
  if (row.empty() || static_cast<int>(row.size()) != ballCount) return;
  std::copy(row.begin(), row.end(), dealOrder_ + 1);
}

void PlayArea::dealBalls() {
  const int n = tubeCount;
  if (n == 2) {
    for (int s = 1; s <= kSlots; ++s) dealtGrid_[gridIndex(2, s)] = 4 + s;
    randomDeal();
    for (int j = 5; j <= 8; ++j) dealOrder_[j] = j;
    return;
  }
  if (n == 3) {
    for (int s = 1; s <= kSlots; ++s) dealtGrid_[gridIndex(3, s)] = 8 + s;
    randomDeal();  // drawn as on every start, then replaced by the fixed arrangement
    std::copy(std::begin(kLevelTwoOrder), std::end(kLevelTwoOrder), dealOrder_ + 1);
    return;
  }
  for (int s = 1; s <= kSlots; ++s) {
    dealtGrid_[gridIndex(n - 1, s)] = 4 * (n - 2) + s;
    dealtGrid_[gridIndex(n, s)] = 4 * (n - 1) + s;
  }
  if (!puzzle::levelTableRow(SelectedLevel).empty()) {
    randomDeal();  // drawn as on every start, then replaced by the row
    SetArrayMethod(SelectedLevel);
  } else if (auto ahead = deal_ahead::take(n)) {
    // Drawn and checked while the way here was on screen: the same deal these sources give.
    std::copy(ahead->order.begin() + 1, ahead->order.begin() + 1 + ballCount, dealOrder_ + 1);
    dealAttempts_ = ahead->attempts;
  } else {
    // A uniform deal is now and then unwinnable (about one in a hundred with 13 colours), and the player
    // cannot tell. Levels without a row are therefore redrawn until the solver's bounded search finds a
    // win; table rows are designed solvable and are never touched.
    randomDeal();
    GameRandom random;
    dealAttempts_ = random_deal::redrawUntilPlayable(random, dealOrder_, ballCount, n);
  }
  for (int p = 4 * (n - 2) + 1; p <= 4 * n; ++p) dealOrder_[p] = p;
}

void PlayArea::fillGrids() {
  // Ball j starts at position dealOrder_[j]: tube ceil(p / 4), slot ((p − 1) mod 4) + 1.
  for (int j = 1; j <= ballCount; ++j) {
    const int p = dealOrder_[j];
    if (p < 1 || p > ballCount) continue;
    const int t = (p - 1) / kSlots + 1;
    const int s = (p - 1) % kSlots + 1;
    tubeGrid_[gridIndex(t, s)] = j;
    dealtGrid_[gridIndex(t, s)] = j;
  }
}
