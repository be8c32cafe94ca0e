/*
 * Each forecast pairs a deal with snapshots of the random sources from before and after it was
 * drawn. prepare() draws on the live sources and then puts them back; take() hands a deal out only
 * while the live sources equal the earlier snapshot, then sets them to the later one. One shared
 * list holds the forecasts, at most one per tube count.
 */
#include "screens/play/deal_ahead.h"

#include <algorithm>
#include <vector>

#include "engine/services/random.h"
#include "puzzle/level_bands.h"
#include "puzzle/level_table.h"
#include "puzzle/random_deal.h"
#include "screens/play/game_random.h"
#include "shell/globals.h"

namespace deal_ahead {
namespace {

struct Forecast {
  int tubeCount = 0;
  eng::Random before;  // the sources when it was made
  eng::Random after;   // the sources once the deal is drawn
  Deal deal;
};

std::vector<Forecast>& forecasts() {
  static std::vector<Forecast> kept;
  return kept;
}

}  // namespace

void prepare(int tubeCount) {
  if (tubeCount < 5 || tubeCount > 15) return;
  std::vector<Forecast>& kept = forecasts();
  const eng::Random now = eng::random();
  // With stale entries gone, the tube count alone identifies a duplicate below.
  std::erase_if(kept, [&](const Forecast& f) { return !(f.before == now); });
  for (const Forecast& f : kept)
    if (f.tubeCount == tubeCount) return;
  Forecast f{tubeCount, now, now, {}};
  const int balls = bands::ballCountForTubes(tubeCount);
  // GameRandom forwards to the live eng::random(), so the draws below move the real sources until
  // they are restored.
  GameRandom random;
  // Same calls in the same order as PlayArea::dealBalls, or a seed would deal differently.
  random_deal::draw(random, f.deal.order.data(), balls);
  f.deal.attempts = random_deal::redrawUntilPlayable(random, f.deal.order.data(), balls, tubeCount);
  f.after = eng::random();
  eng::random() = now;  // drawn on the side: the sources stand where they stood
  kept.push_back(f);
}

const std::vector<int>& randomlyDealtBoards() {
  static const std::vector<int> boards = [] {
    std::vector<int> sizes;
    for (const bands::Band& band : bands::all())
      for (int level = band.first; level <= band.last; ++level)
        if (band.tubes >= 5 && puzzle::levelTableRow(level).empty() &&
            std::find(sizes.begin(), sizes.end(), band.tubes) == sizes.end())
          sizes.push_back(band.tubes);
    return sizes;
  }();
  return boards;
}

void prepareForLevel(int level) {
  if (!puzzle::levelTableRow(level).empty()) return;
  prepare(bands::tubeCountToPlay(level, SelectedPlayArea));
}

std::optional<Deal> take(int tubeCount) {
  std::vector<Forecast>& kept = forecasts();
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->tubeCount != tubeCount || !(it->before == eng::random())) continue;
    // Copied out because kept.clear() destroys the entry.
    Deal deal = it->deal;
    eng::random() = it->after;
    kept.clear();  // the sources moved: every other forecast is stale
    return deal;
  }
  return std::nullopt;
}

void clear() { forecasts().clear(); }

}  // namespace deal_ahead
