/*
 * Works out where keyboard or gamepad focus goes next from the controls' boxes and region numbers
 * alone, keeping no state between calls. Everything rests on one reading order, rows from the top
 * and left to right within a row. Arrow moves stay inside the current region, while tab moves step
 * over a list in which each nonzero region counts once. Results refer to controls by their index
 * in the span passed in, and y grows upwards.
 */
#include "shell/focus_order.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace focus_order {
namespace {

eng::Vec2 centreOf(const eng::Rect& r) { return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2}; }

// The smaller height sets the limit: boxes 40 and 100 high share a row while their centres are
// less than 20 apart. Heights must be above zero, since a box has to share a row with itself for
// readingOrder to list it.
bool sameRow(const Place& a, const Place& b) {
  const float tolerance = 0.5f * std::min(a.box.size.height, b.box.size.height);
  return std::fabs(centreOf(a.box).y - centreOf(b.box).y) < tolerance;
}

}  // namespace

// Rows are measured from their top control, not from neighbour to neighbour. With boxes 20 high
// and centres at 100, 92 and 84, the second joins the first, but the third is 16 below it and
// starts a new row.
std::vector<int> readingOrder(std::span<const Place> places) {
  std::vector<int> byHeight(places.size());
  for (std::size_t i = 0; i < places.size(); ++i) byHeight[i] = static_cast<int>(i);
  std::stable_sort(byHeight.begin(), byHeight.end(), [&](int a, int b) {
    return centreOf(places[static_cast<std::size_t>(a)].box).y > centreOf(places[static_cast<std::size_t>(b)].box).y;
  });
  // Rows from the top: a row takes every control that shares it with the row's first (top-most) one.
  std::vector<int> order;
  order.reserve(places.size());
  std::vector<bool> taken(places.size(), false);
  for (std::size_t i = 0; i < byHeight.size(); ++i) {
    const int first = byHeight[i];
    if (taken[static_cast<std::size_t>(first)]) continue;
    std::vector<int> row;
    // Starting at i is enough, as everything earlier is already taken, and it puts the first
    // control into its own row.
    for (std::size_t j = i; j < byHeight.size(); ++j) {
      const int k = byHeight[j];
      if (!taken[static_cast<std::size_t>(k)] &&
          sameRow(places[static_cast<std::size_t>(first)], places[static_cast<std::size_t>(k)])) {
        row.push_back(k);
        taken[static_cast<std::size_t>(k)] = true;
      }
    }
    std::stable_sort(row.begin(), row.end(), [&](int a, int b) {
      return centreOf(places[static_cast<std::size_t>(a)].box).x < centreOf(places[static_cast<std::size_t>(b)].box).x;
    });
    order.insert(order.end(), row.begin(), row.end());
  }
  return order;
}

// Left and Right step through the region's reading order, so they run on from one row's end into
// the next and stop only at the region's ends. Up and Down look for the nearest control in another
// row.
std::optional<int> arrow(std::span<const Place> places, int from, Direction direction) {
  if (from < 0 || static_cast<std::size_t>(from) >= places.size()) return std::nullopt;
  const Place& here = places[static_cast<std::size_t>(from)];
  const std::vector<int> order = readingOrder(places);
  if (direction == Direction::Left || direction == Direction::Right) {
    std::vector<int> region;
    for (int k : order)
      if (places[static_cast<std::size_t>(k)].region == here.region) region.push_back(k);
    const auto at = std::find(region.begin(), region.end(), from);
    if (direction == Direction::Right) return at + 1 == region.end() ? std::nullopt : std::optional<int>(*(at + 1));
    return at == region.begin() ? std::nullopt : std::optional<int>(*(at - 1));
  }
  const eng::Vec2 c = centreOf(here.box);
  const float up = direction == Direction::Up ? 1.f : -1.f;
  std::optional<int> best;
  float bestScore = std::numeric_limits<float>::infinity();
  // Through the reading order, so of two equally near controls the earlier one wins.
  for (int k : order) {
    const Place& p = places[static_cast<std::size_t>(k)];
    if (k == from || p.region != here.region || sameRow(here, p)) continue;
    const eng::Vec2 d = centreOf(p.box) - c;
    if (d.y * up <= 0) continue;
    // Sideways distance counts double, which favours controls straight ahead: one 100 away in line
    // scores 100 and beats one 60 away and 30 aside, which scores 120.
    const float score = std::fabs(d.y) + 2.f * std::fabs(d.x);
    if (score < bestScore) {
      bestScore = score;
      best = k;
    }
  }
  return best;
}

// A nonzero region is represented by its first control in reading order; controls in region 0 are
// each a stop of their own.
std::vector<Stop> tabStops(std::span<const Place> places) {
  std::vector<Stop> stops;
  for (int k : readingOrder(places)) {
    const int region = places[static_cast<std::size_t>(k)].region;
    const bool clusterSeen =
        region != 0 && std::any_of(stops.begin(), stops.end(), [region](const Stop& s) { return s.region == region; });
    if (!clusterSeen) stops.push_back({k, region});
  }
  return stops;
}

// Inside a cluster the start is the cluster's stop, whichever member has focus. If from matches no
// stop, counting starts at the first one, so one step forward gives the second.
Stop tab(std::span<const Place> places, int from, int steps) {
  const std::vector<Stop> stops = tabStops(places);
  if (stops.empty()) return {};
  const int region =
      from >= 0 && static_cast<std::size_t>(from) < places.size() ? places[static_cast<std::size_t>(from)].region : 0;
  int at = 0;
  for (std::size_t i = 0; i < stops.size(); ++i)
    if (region != 0 ? stops[i].region == region : stops[i].place == from) at = static_cast<int>(i);
  const int n = static_cast<int>(stops.size());
  // The remainder of a negative number is negative in C++, hence the added n: with 4 stops, one
  // step back from 0 gives -1, then 3, the last stop.
  return stops[static_cast<std::size_t>(((at + steps) % n + n) % n)];
}

}  // namespace focus_order
