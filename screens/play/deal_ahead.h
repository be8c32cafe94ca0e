#pragma once
// Random deals worked out before the play screen that will use them. A deal draws only from the game's
// random sources and nothing else draws from them, so as long as the sources stand still, the next random
// deal of each board size is already known: it can be drawn on a copy of the sources and checked by the
// solver while the player is still on the level select screen or the level complete popup, and the play
// screen then takes it ready-made instead of paying for the solver while it is built. Taking a forecast
// moves the sources on exactly as drawing the deal would have, so a seed gives the same game either way; a
// forecast made before the sources moved is never used.
#include <array>
#include <optional>
#include <vector>

namespace deal_ahead {

struct Deal {
  std::array<int, 100> order{};  ///< entries 1..ballCount, as the play screen's deal order
  int attempts = 0;              ///< deals drawn before the solver found one it could win
};

/// Works out the next random deal of a board of `tubeCount` tubes (5..15) and keeps it; nothing for other
/// sizes or when a forecast from the sources as they stand is kept already.
void prepare(int tubeCount);
/// The tube counts of the levels dealt at random from 5 tubes up (levels without a table row).
[[nodiscard]] const std::vector<int>& randomlyDealtBoards();
/// Prepares the board of `level` when that level is dealt at random.
void prepareForLevel(int level);
/// The kept forecast for `tubeCount` tubes when the sources still stand where it was made, with the sources
/// moved on past it; nullopt otherwise (the caller deals as usual).
[[nodiscard]] std::optional<Deal> take(int tubeCount);
/// Forgets every forecast (tests).
void clear();

}  // namespace deal_ahead
