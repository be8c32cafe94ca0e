#pragma once
// Where the focus goes next, from where the controls stand on screen (no nodes here, only their boxes).
//
// Reading order: rows from the top down, left to right within a row; two controls share a row when their
// centres lie less than half the smaller one's height apart. A control belongs to a region: 0 for the
// screen's own controls, another number for a cluster of them that the arrows keep to (the play screen's
// tubes). The arrows never leave a region:
//   Left / Right  the previous / next control of the region in reading order (so they run on through the
//                 rows), none past either end;
//   Up / Down     the nearest control of the region in a row above / below, nearness counting sideways
//                 distance twice.
// Tab and Shift+Tab go through the stops in reading order, round and round: each control of region 0 is a
// stop, and a cluster is one stop, at the place of its first control.
#include <optional>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace focus_order {

/// One control: its box (design units, any common space) and its region.
struct Place {
  eng::Rect box;
  int region = 0;
};

enum class Direction { Up, Down, Left, Right };

/// Indices into `places`, in reading order.
[[nodiscard]] std::vector<int> readingOrder(std::span<const Place> places);

/// Where an arrow takes the focus from place `from`; nullopt when nothing lies that way.
[[nodiscard]] std::optional<int> arrow(std::span<const Place> places, int from, Direction direction);

/// One Tab stop: a place of region 0, or a cluster (then `place` is its first in reading order).
struct Stop {
  int place = 0;
  int region = 0;
  friend bool operator==(const Stop&, const Stop&) = default;
};
/// The stops in reading order.
[[nodiscard]] std::vector<Stop> tabStops(std::span<const Place> places);
/// The stop `steps` away (negative: back) from the stop that holds place `from`, round the ends.
[[nodiscard]] Stop tab(std::span<const Place> places, int from, int steps);

}  // namespace focus_order
