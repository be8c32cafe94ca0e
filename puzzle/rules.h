#pragma once
// The rules of the board in their plainest form, written once for the play screen, the solver and the tools:
// which colour a ball has, where a ball may go, when a tube is complete and how many complete tubes win.
// Numbering as the game counts: ball ids from 1, colours from 1, 0 for none.
#include <array>

namespace rules {

/// Slots in a tube: the one count of them the play screen, the solver and the tools share.
inline constexpr int kSlots = 4;

/// The colour of ball `ball` on a board of `colours` colours: ((ball - 1) mod C) + 1, so ids cycle through
/// the colours and every colour has four balls. 0 for no ball (ball outside 1..4C, or no colours).
[[nodiscard]] constexpr int colourOfBall(int ball, int colours) {
  if (colours < 1 || ball < 1 || ball > colours * kSlots) return 0;
  return (ball - 1) % colours + 1;
}

/// A ball of `colour` may land on a tube holding `ballsInTube` balls with `topColour` on top when the tube is
/// empty, or not full with the same colour on top.
[[nodiscard]] constexpr bool mayDrop(int colour, int topColour, int ballsInTube) {
  if (ballsInTube == 0) return true;
  return ballsInTube < kSlots && colour != 0 && colour == topColour;
}

/// A tube is complete when all four of its slots hold a ball of one colour (colours bottom to top, 0 empty).
[[nodiscard]] constexpr bool isCompleteTube(const std::array<int, kSlots>& colours) {
  for (int c : colours)
    if (c == 0 || c != colours[0]) return false;
  return true;
}

/// Tubes left over when a board is won: one on the two starter boards (2 and 3 tubes), two on every other.
[[nodiscard]] constexpr int spareTubes(int tubeCount) { return tubeCount == 2 || tubeCount == 3 ? 1 : 2; }

/// Complete tubes that win a board of `tubeCount` tubes.
[[nodiscard]] constexpr int neededCompleteTubes(int tubeCount) { return tubeCount - spareTubes(tubeCount); }

}  // namespace rules
