#pragma once
// Level bands: which tube count a level is played with, and how many balls that board holds. Levels 1 and
// 2 are the two small starters; from level 3 on a band has 5 to 15 tubes, two of them starting empty.
#include <cstdint>
#include <span>

namespace bands {

/// Levels first..last are played on `tubes` tubes.
struct Band {
  std::int32_t first;
  std::int32_t last;
  std::int32_t tubes;
};

/// The thirteen bands, in level order.
[[nodiscard]] std::span<const Band> all();

/// The tube count of level `level`'s band, or 0 when it lies in no band (0 or below, above 335).
[[nodiscard]] std::int32_t tubeCountForLevel(std::int32_t level);
/// The tube count level `level` is played on when the board played before it had `previousTubes` tubes:
/// its band's, or, for a level in no band (336, reached by finishing 335), the board played before.
[[nodiscard]] std::int32_t tubeCountToPlay(std::int32_t level, std::int32_t previousTubes);
/// Balls on a board of `tubes` tubes: 4 for 2, 8 for 3, 4·(tubes − 2) for 5..15, 0 for anything else.
[[nodiscard]] std::int32_t ballCountForTubes(std::int32_t tubes);
/// Colours on a board of `tubes` tubes (a quarter of its balls).
[[nodiscard]] std::int32_t colourCountForTubes(std::int32_t tubes);

}  // namespace bands
