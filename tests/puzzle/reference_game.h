#pragma once
// A deliberately naive model of the rules, written apart from the solver, so that tests can check what the
// solver claims: tubes are plain stacks, states are compared whole.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "puzzle/solver.h"

namespace reference {

using Tubes = std::vector<std::vector<int>>;  // bottom first

inline Tubes fromBoard(const puzzle::SolverBoard& b) {
  Tubes t(static_cast<std::size_t>(b.tubeCount));
  for (int i = 0; i < b.tubeCount; ++i)
    for (int s = 0; s < 4 && b.tubes[i][s] != 0; ++s) t[static_cast<std::size_t>(i)].push_back(b.tubes[i][s]);
  return t;
}

inline bool won(const Tubes& t) {
  const int n = static_cast<int>(t.size());
  const int needed = (n == 2 || n == 3) ? n - 1 : n - 2;
  int complete = 0;
  for (const auto& tube : t)
    if (tube.size() == 4 && std::count(tube.begin(), tube.end(), tube[0]) == 4) ++complete;
  return complete >= needed;
}

// Applies a move (1-based tubes) if the rules allow it.
inline bool play(Tubes& t, int from, int to) {
  const int n = static_cast<int>(t.size());
  if (from < 1 || from > n || to < 1 || to > n || from == to) return false;
  auto& a = t[static_cast<std::size_t>(from - 1)];
  auto& b = t[static_cast<std::size_t>(to - 1)];
  if (a.empty() || b.size() >= 4 || (!b.empty() && b.back() != a.back())) return false;
  b.push_back(a.back());
  a.pop_back();
  return true;
}

// Replays moves; true only if every move is legal and the last one leaves the board won.
inline bool replayWins(const puzzle::SolverBoard& start, const std::vector<puzzle::SolverMove>& moves) {
  Tubes t = fromBoard(start);
  for (const auto& m : moves)
    if (!play(t, m.from, m.to)) return false;
  return won(t);
}

// Fewest moves to win by breadth-first search over every legal move, or nullopt if it cannot be won.
inline std::optional<int> shortestWin(const puzzle::SolverBoard& start) {
  auto key = [](Tubes t) {
    std::sort(t.begin(), t.end());
    return t;
  };
  const Tubes first = fromBoard(start);
  std::map<Tubes, int> dist{{key(first), 0}};
  std::deque<Tubes> queue{first};
  while (!queue.empty()) {
    const Tubes t = queue.front();
    queue.pop_front();
    const int d = dist[key(t)];
    if (won(t)) return d;
    for (int a = 1; a <= static_cast<int>(t.size()); ++a) {
      for (int b = 1; b <= static_cast<int>(t.size()); ++b) {
        Tubes next = t;
        if (play(next, a, b) && dist.emplace(key(next), d + 1).second) queue.push_back(next);
      }
    }
  }
  return std::nullopt;
}

}  // namespace reference
