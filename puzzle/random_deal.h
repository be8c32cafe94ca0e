#pragma once
// The random deal of a board without a table row: ballCount uniform draws, the duplicate check that turns
// them into a permutation, and the solver's check that the deal can be won. Everything draws from the random
// source it is given (the game gives its own), in the same order as the play screen always has, so a seed
// gives the same deals. Deal orders are the play screen's tables: entries 1..n, entry 0 holds 0.
#include "puzzle/random_source.h"

namespace random_deal {

/// Redraws of an unwinnable deal before the last one is kept. One deal in a hundred is unwinnable at worst,
/// so this only keeps a broken solver from hanging a level start.
inline constexpr int kMaxAttempts = 64;

/// Makes order[1..n] pairwise different: while some entry equals a later one, the later of the first such
/// pair (first by the earlier entry, then by the later) is redrawn as random.systemRandom() mod n + 1. These are
/// exactly the pairs, in exactly the order, of a scan that restarts from the top after every redraw; an
/// index of where each value stands finds each next pair at once instead of rescanning.
void removeDuplicates(puzzle::RandomSource& random, int* order, int n);
/// A fresh deal into order[1..n]: n draws of randomInt(1, n), then removeDuplicates.
void draw(puzzle::RandomSource& random, int* order, int n);
/// Whether the solver's bounded search wins the deal on `tubeCount` tubes.
[[nodiscard]] bool isPlayable(const int* order, int n, int tubeCount);
/// Keeps the deal in order[1..n] if it can be won, else draws again until one can (at most kMaxAttempts
/// deals in all, counting the one given). Returns how many deals that was.
int redrawUntilPlayable(puzzle::RandomSource& random, int* order, int n, int tubeCount);

}  // namespace random_deal
