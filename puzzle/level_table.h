#pragma once
// The built-in start rows of the levels. A row for level L lists, for ball j (entry j-1), the position
// index p = 4*(tube-1) + slot (slot 1 = bottom) it starts at; the row is a permutation of 1..ballCount, so
// the first ballCount/4 tubes start full and the spare tubes empty. Levels without a row are dealt at
// random by the game.
#include <span>

namespace puzzle {

/// The start row of a level (entry j-1 = position index of ball j), or an empty span when the level has no row.
[[nodiscard]] std::span<const int> levelTableRow(int level);

}  // namespace puzzle
