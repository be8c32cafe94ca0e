/*
 * Finds a level's tube count in a fixed table, and works out ball and colour counts from the tube
 * count alone.
 */
#include "puzzle/level_bands.h"

namespace bands {
namespace {

// A gap between rows would make tubeCountForLevel return 0, so tubeCountToPlay would keep the
// previous board's count.
constexpr Band kBands[] = {
    {1, 1, 2},      {2, 2, 3},      {3, 4, 5},      {5, 8, 6},      {9, 44, 7},     {45, 80, 8},    {81, 115, 9},
    {116, 150, 10}, {151, 185, 11}, {186, 220, 12}, {221, 255, 13}, {256, 290, 14}, {291, 335, 15},
};

// The range test works on the unsigned difference, so 0 and negative levels fall outside every band.
constexpr bool inRange(std::int32_t level, std::int32_t first, std::int32_t last) {
  // Level 0 against band 1..1: 0 - 1 wraps to 4294967295, which exceeds the width 0.
  return static_cast<std::uint32_t>(level) - static_cast<std::uint32_t>(first) <=
         static_cast<std::uint32_t>(last) - static_cast<std::uint32_t>(first);
}

}  // namespace

std::span<const Band> all() { return kBands; }

std::int32_t tubeCountForLevel(std::int32_t level) {
  for (const Band& b : kBands)
    if (inRange(level, b.first, b.last)) return b.tubes;
  return 0;
}

std::int32_t tubeCountToPlay(std::int32_t level, std::int32_t previousTubes) {
  const std::int32_t tubes = tubeCountForLevel(level);
  return tubes != 0 ? tubes : previousTubes;
}

std::int32_t ballCountForTubes(std::int32_t tubes) {
  if (tubes == 2) return 4;
  if (tubes == 3) return 8;
  // Two tubes stay empty: 7 tubes give 4 * 5 = 20 balls.
  if (tubes >= 5 && tubes <= 15) return 4 * (tubes - 2);
  return 0;
}

std::int32_t colourCountForTubes(std::int32_t tubes) { return ballCountForTubes(tubes) / 4; }

}  // namespace bands
