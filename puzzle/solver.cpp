#include "puzzle/solver.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <queue>
#include <stdexcept>

#include "puzzle/rules.h"

namespace puzzle {
namespace {

// A tube packed in 16 bits: slot s (0 = bottom) in bits 4s..4s+3. Balls sit from the bottom without gaps,
// so the ball count follows from the highest set bit.
using Tube = std::uint16_t;

constexpr std::array<unsigned, 5> kRepunit = {0x0000u, 0x0001u, 0x0011u, 0x0111u, 0x1111u};

inline int ballsIn(Tube v) { return (std::bit_width(static_cast<unsigned>(v)) + 3) >> 2; }
inline int topOf(Tube v, int n) { return (v >> (4 * (n - 1))) & 15; }
inline bool complete(Tube v) { return v != 0 && v == (v & 15u) * 0x1111u; }
inline Tube lowSlots(Tube v, int k) { return static_cast<Tube>(v & ((1u << (4 * k)) - 1u)); }
inline Tube withBalls(Tube base, int colour, int count) {
  return static_cast<Tube>(base | ((static_cast<unsigned>(colour) * kRepunit[count]) << (4 * ballsIn(base))));
}
inline int bottomRun(Tube v) {
  if (v == 0) return 0;
  const unsigned diff = (v ^ ((v & 15u) * 0x1111u)) & 0xFFFFu;
  return diff == 0 ? 4 : std::countr_zero(diff) >> 2;
}
inline int topRun(Tube v, int n) {
  // The slots that differ from the top colour; the run ends above the highest of them.
  const unsigned diff = v ^ (topOf(v, n) * kRepunit[n]);
  return n - ((std::bit_width(diff) + 3) >> 2);
}

// Canonical state: the first tubeCount entries sorted ascending, the rest zero. 32 bytes, compared whole.
struct State {
  std::array<Tube, 16> t{};
  friend bool operator==(const State& a, const State& b) {
    std::uint64_t x[4], y[4];
    std::memcpy(x, a.t.data(), sizeof x);
    std::memcpy(y, b.t.data(), sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) == 0;
  }
};

// Ascending; for the few tubes of a board an insertion sort is the quickest.
inline void sortAscending(Tube* t, int n) {
  for (int i = 1; i < n; ++i) {
    const Tube v = t[i];
    int j = i;
    for (; j > 0 && t[j - 1] > v; --j) t[j] = t[j - 1];
    t[j] = v;
  }
}

inline void sortTubes(State& s, int n) { sortAscending(s.t.data(), n); }

inline std::uint64_t hashState(const State& s) {
  std::uint64_t w[4];
  std::memcpy(w, s.t.data(), sizeof w);
  std::uint64_t h = w[0] * 0x9E3779B97F4A7C15ull;
  h = (h ^ (w[1] + 0x632BE59BD9B4E019ull)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (w[2] + 0x94D049BB133111EBull)) * 0x9E3779B97F4A7C15ull;
  h = (h ^ w[3]) * 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}

// Open-addressing set of states, for the depth-first search, which keeps no other copy of them. The
// all-zero state (no balls) marks a free slot; it is never stored because a board without balls is settled
// before any search.
class StateSet {
 public:
  StateSet() { reset(1024); }

  std::size_t size() const { return size_; }

  // Adds the state; false when it was there already.
  bool insert(const State& s) {
    if ((size_ + 1) * 2 > keys_.size()) grow();
    std::size_t i = hashState(s) & mask_;
    while (true) {
      if (keys_[i] == s) return false;
      if (keys_[i] == State{}) {
        keys_[i] = s;
        ++size_;
        return true;
      }
      i = (i + 1) & mask_;
    }
  }

 private:
  void reset(std::size_t capacity) {
    keys_.assign(capacity, State{});
    mask_ = capacity - 1;
    size_ = 0;
  }

  void grow() {
    std::vector<State> old = std::move(keys_);
    reset(old.size() * 2);
    for (const State& s : old) {
      if (s == State{}) continue;
      std::size_t j = hashState(s) & mask_;
      while (!(keys_[j] == State{})) j = (j + 1) & mask_;
      keys_[j] = s;
      ++size_;
    }
  }

  std::vector<State> keys_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

// Open-addressing map from a state to its index in the caller's array of states, which the table reads
// through `stateAt` only to confirm a match. A slot holds that index and 32 bits of the state's hash, which
// also place it, so most probes of other states are told apart, and the table grows, without touching
// the array: 8 bytes a slot instead of the state's 32.
class StateIndex {
 public:
  StateIndex() { reset(1024); }

  static std::uint32_t tagOf(const State& s) { return static_cast<std::uint32_t>(hashState(s) >> 32); }

  // The index stored for `s` (whose tagOf is `tag`), or `fresh` (stored now) and true when `s` was new.
  template <class StateAt>
  std::pair<std::uint32_t, bool> insert(const State& s, std::uint32_t tag, std::uint32_t fresh, StateAt&& stateAt) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    std::size_t i = tag & mask_;
    while (true) {
      const Slot slot = slots_[i];
      if (slot.index == kFree) {
        slots_[i] = Slot{tag, fresh};
        ++size_;
        return {fresh, true};
      }
      if (slot.tag == tag && stateAt(slot.index) == s) return {slot.index, false};
      i = (i + 1) & mask_;
    }
  }

  // Where a lookup of this tag starts, to fetch it early.
  const void* home(std::uint32_t tag) const { return &slots_[tag & mask_]; }

 private:
  static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t index = kFree;
  };

  void reset(std::size_t capacity) {
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    size_ = 0;
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    reset(old.size() * 2);
    for (const Slot& slot : old) {
      if (slot.index == kFree) continue;
      std::size_t j = slot.tag & mask_;
      while (slots_[j].index != kFree) j = (j + 1) & mask_;
      slots_[j] = slot;
      ++size_;
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

// What a board needs checked, fixed for one search.
struct Rules {
  int tubes = 0;
  int needed = 0;
  bool standard = false;        // no colour has more than four balls: the pruning rules hold
  bool sortAll = false;         // every ball must end in a complete tube: lowerBound holds
  std::uint16_t fourBalls = 0;  // bit c: colour c has exactly four balls
  int colours = 0;
};

struct Child {
  State s;
  int h = 0;      // lowerBound of the child
  int score = 0;  // lower is tried first
  // Single moves: indices into the parent's canonical state. Grouped moves: `a` is the colour moved.
  std::uint8_t a = 0, b = 0;
};

inline bool won(const State& s, const Rules& rules) {
  int k = 0;
  for (int i = 0; i < rules.tubes; ++i) k += complete(s.t[i]) ? 1 : 0;
  return k >= rules.needed;
}

// won() for a state whose lowerBound is h, without looking at it: when every ball must be sorted, the
// bound is 0 exactly when each colour has its complete tube, and that wins only if no more are needed.
inline bool wonAt(const State& s, int h, const Rules& rules) {
  if (rules.sortAll) return h == 0 && rules.needed == rules.colours;
  return won(s, rules);
}

// Balls above a break must move, and of the bottom runs of one colour all but the largest must move: every
// ball moves but those of each colour's largest bottom run.
inline int lowerBound(const State& s, int n) {
  int balls = 0;
  std::array<std::uint8_t, 16> best{};
  for (int i = 0; i < n; ++i) {
    const Tube v = s.t[i];
    if (v == 0) continue;
    balls += ballsIn(v);
    const int c = v & 15;
    best[c] = std::max<std::uint8_t>(best[c], static_cast<std::uint8_t>(bottomRun(v)));
  }
  for (int c = 1; c < 16; ++c) balls -= best[c];
  return balls;
}

// Tried first: states nearer to sorted; among equals, moves that keep an empty tube free.
inline int scoreOf(int h, bool toEmpty) { return 2 * h + (toEmpty ? 1 : 0); }

// ---- Single-ball moves: exact move counts (solveShort), and boards with a colour of more than four balls.

// What the move generator reads about each tube of a state, gathered in one pass.
struct Survey {
  std::array<std::uint8_t, kMaxTubes> balls{};
  std::array<std::uint8_t, kMaxTubes> run{};  // bottom run
  // Non-full tubes by top colour, in index order, so each ball only looks at the tubes it may go to.
  std::array<std::array<std::uint8_t, kMaxTubes>, 16> onto;
  std::array<std::uint8_t, 16> ontoCount{};
  int firstEmpty = -1;
  // Per colour, its single-colour tubes and the balls in them.
  std::array<std::uint8_t, 16> pureTubes{};
  std::array<std::uint8_t, 16> pureBalls{};
  // The lower bound (only when rules.sortAll), and per colour the largest of its bottom runs and the tubes
  // with that colour at the bottom (at most four: one ball each).
  int h = 0;
  std::array<std::uint8_t, 16> runBest{};
  std::array<std::array<std::uint8_t, rules::kSlots>, 16> bottomOf;
  std::array<std::uint8_t, 16> bottomCount{};
};

Survey survey(const State& s, const Rules& rules) {
  Survey v;
  const int n = rules.tubes;
  for (int i = 0; i < n; ++i) {
    const Tube t = s.t[i];
    const int k = ballsIn(t);
    v.balls[i] = static_cast<std::uint8_t>(k);
    if (k == 0) {
      if (v.firstEmpty < 0) v.firstEmpty = i;
      continue;
    }
    const int r = bottomRun(t);
    const int bottom = t & 15;
    v.run[i] = static_cast<std::uint8_t>(r);
    if (k < rules::kSlots) {
      const int c = topOf(t, k);
      v.onto[c][v.ontoCount[c]++] = static_cast<std::uint8_t>(i);
    }
    if (r == k) {
      ++v.pureTubes[bottom];
      v.pureBalls[bottom] = static_cast<std::uint8_t>(v.pureBalls[bottom] + k);
    }
    if (rules.sortAll) {
      v.h += k;
      v.runBest[bottom] = std::max<std::uint8_t>(v.runBest[bottom], static_cast<std::uint8_t>(r));
      v.bottomOf[bottom][v.bottomCount[bottom]++] = static_cast<std::uint8_t>(i);
    }
  }
  if (rules.sortAll)
    for (int c = 1; c < 16; ++c) v.h -= v.runBest[c];
  return v;
}

// lowerBound of the state after the top ball of `from` goes onto `to`: only the largest bottom run of the
// moved colour can change.
int boundAfter(const Survey& v, const State& s, int from, int to) {
  const int c = topOf(s.t[from], v.balls[from]);
  const bool leavesRun = v.run[from] == v.balls[from];  // the ball was part of a bottom run
  const bool joinsRun = v.balls[to] == 0 || (v.run[to] == v.balls[to] && (s.t[to] & 15) == c);
  int best = v.balls[to] == 0 ? 1 : 0;
  for (int q = 0; q < v.bottomCount[c]; ++q) {
    const int i = v.bottomOf[c][q];
    best = std::max(best, v.run[i] - (i == from && leavesRun) + (i == to && joinsRun));
  }
  return v.h + v.runBest[c] - best;
}

// The child state, sorted again: the tube giving the ball only gets smaller and the one taking it only
// larger, so each moves one way.
inline State applySingle(const State& s, int n, int from, int to) {
  State r = s;
  const Tube a = r.t[from];
  const Tube smaller = lowSlots(a, ballsIn(a) - 1);
  int j = from;
  for (; j > 0 && r.t[j - 1] > smaller; --j) r.t[j] = r.t[j - 1];
  r.t[j] = smaller;
  if (to < from && to >= j) ++to;
  const Tube larger = withBalls(r.t[to], topOf(a, ballsIn(a)), 1);
  int k = to;
  for (; k + 1 < n && r.t[k + 1] < larger; ++k) r.t[k] = r.t[k + 1];
  r.t[k] = larger;
  return r;
}

#ifndef NDEBUG
// The plain way to the same child, for checking the quick one in debug builds.
State sortedAfterMove(const State& s, int n, int from, int to) {
  State r = s;
  const Tube a = r.t[from];
  r.t[from] = lowSlots(a, ballsIn(a) - 1);
  r.t[to] = withBalls(r.t[to], topOf(a, ballsIn(a)), 1);
  sortTubes(r, n);
  return r;
}
#endif

// If the four balls of a colour all sit in single-colour tubes spread over two or more tubes, that colour.
// Such balls can never be covered again, so merging them is the only move worth looking at.
int scatteredSortedColour(const Survey& v, const Rules& rules) {
  if (!rules.standard || rules.fourBalls == 0) return 0;
  for (int c = 1; c < 16; ++c)
    if ((rules.fourBalls >> c & 1) && v.pureBalls[c] == rules::kSlots && v.pureTubes[c] >= 2) return c;
  return 0;
}

// The children of one state, kept where they are made: at most one move into an empty tube and one onto
// each other tube per tube.
struct ChildBuffer {
  std::array<Child, static_cast<std::size_t>(kMaxTubes) * kMaxTubes> items;
  std::size_t count = 0;
  // Named as std::vector names it: the child makers fill either.
  void push_back(const Child& c) { items[count++] = c; }  // NOLINT(readability-identifier-naming)
  void clear() { count = 0; }
  std::size_t size() const { return count; }
  const Child& operator[](std::size_t i) const { return items[i]; }
};

// Appends the moves worth trying from `s` (canonical) to `out` when `keep` accepts the child state.
template <class Out, class Keep>
void generateSingle(const State& s, const Rules& rules, Out& out, Keep&& keep) {
  const int n = rules.tubes;
  const Survey v = survey(s, rules);
  auto push = [&](int from, int to, bool toEmpty) {
    Child c;
    c.s = applySingle(s, n, from, to);
    if (!keep(c.s)) return;
    c.h = rules.sortAll ? boundAfter(v, s, from, to) : 0;
    assert(c.s == sortedAfterMove(s, n, from, to) && (!rules.sortAll || c.h == lowerBound(c.s, n)));
    c.score = scoreOf(c.h, toEmpty);
    c.a = static_cast<std::uint8_t>(from);
    c.b = static_cast<std::uint8_t>(to);
    out.push_back(c);
  };

  if (const int c = scatteredSortedColour(v, rules)) {
    // Smallest part onto the largest: each step keeps the colour in single-colour tubes.
    int small = -1;
    int large = -1;
    for (int i = 0; i < n; ++i) {
      const int k = v.balls[i];
      if (k == 0 || v.run[i] != k || (s.t[i] & 15) != c) continue;
      if (small < 0 || k < v.balls[small]) small = i;
      if (large < 0 || k >= v.balls[large]) large = i;
    }
    push(small, large, false);
    return;
  }

  for (int from = 0; from < n; ++from) {
    const Tube a = s.t[from];
    if (a == 0 || (from > 0 && s.t[from - 1] == a)) continue;  // empty, or same as the tube before
    const int na = v.balls[from];
    const int colour = topOf(a, na);
    // Moving a lone ball changes nothing; splitting a single-colour tube never helps.
    if (v.firstEmpty >= 0 && na > 1 && !(rules.standard && v.run[from] == na)) push(from, v.firstEmpty, true);
    int lastTarget = -1;
    for (int k = 0; k < v.ontoCount[colour]; ++k) {
      const int to = v.onto[colour][k];
      if (to == from || s.t[to] == lastTarget) continue;  // identical tubes give the same state
      lastTarget = s.t[to];
      push(from, to, false);
    }
  }
}

// ---- Grouped moves, for standard boards.
//
// The balls of the top runs of colour c can be shuffled freely among the tubes whose top is c, as long as
// each keeps at least one: all such arrangements reach each other, so they are one state. The search keeps
// one arrangement (runs given out in order of the tubes' lower parts) and, per colour, only the moves that
// leave that group: a tube giving up its whole run (onto the others or into an empty tube), or one ball
// starting a new tube. With at most four balls of a colour a complete tube never shares its group, so
// whether a state is won does not depend on the arrangement.

// One arrangement per group: each colour's top-run balls given out among the tubes topped with it, in order
// of their lower parts, each filled as far as it goes after one ball for every tube. Then sorted.
State groupCanonical(State s, int n) {
  std::array<std::array<std::uint8_t, kMaxTubes>, 16> members;
  std::array<std::array<Tube, kMaxTubes>, 16> bases;
  std::array<std::uint8_t, 16> count{};
  std::array<std::uint8_t, 16> total{};
  for (int i = 0; i < n; ++i) {
    const Tube v = s.t[i];
    const int k = ballsIn(v);
    if (k == 0) continue;
    const int c = topOf(v, k);
    const int r = topRun(v, k);
    members[c][count[c]] = static_cast<std::uint8_t>(i);
    bases[c][count[c]] = lowSlots(v, k - r);
    ++count[c];
    total[c] = static_cast<std::uint8_t>(total[c] + r);
  }
  for (int c = 1; c < 16; ++c) {
    const int m = count[c];
    if (m < 2) continue;
    sortAscending(bases[c].data(), m);
    int extra = total[c] - m;
    for (int q = 0; q < m; ++q) {
      const int more = std::min(extra, rules::kSlots - ballsIn(bases[c][q]) - 1);
      extra -= more;
      s.t[members[c][q]] = withBalls(bases[c][q], c, 1 + more);
    }
  }
  sortTubes(s, n);
  return s;
}

template <class Keep>
void generateGrouped(const State& s, const Rules& rules, std::vector<Child>& out, Keep&& keep) {
  const int n = rules.tubes;
  struct Member {
    int index;
    Tube base;  // the balls below the top run
    int cap;    // room above the base
  };
  // Per colour, the tubes topped with it, by base as groupCanonical() orders them.
  std::array<std::array<Member, kMaxTubes>, 16> group;
  std::array<std::uint8_t, 16> groupSize{};
  std::array<std::uint8_t, 16> runTotal{};
  std::array<std::uint8_t, 16> capTotal{};
  std::array<std::uint8_t, 16> pureBalls{};  // balls of the colour in single-colour tubes
  int firstEmpty = -1;
  for (int i = 0; i < n; ++i) {
    const Tube v = s.t[i];
    const int k = ballsIn(v);
    if (k == 0) {
      if (firstEmpty < 0) firstEmpty = i;
      continue;
    }
    const int c = topOf(v, k);
    const int r = topRun(v, k);
    const Member g{i, lowSlots(v, k - r), rules::kSlots - (k - r)};
    if (g.base == 0) pureBalls[c] = static_cast<std::uint8_t>(pureBalls[c] + r);
    int q = groupSize[c]++;
    for (; q > 0 && group[c][q - 1].base > g.base; --q) group[c][q] = group[c][q - 1];
    group[c][q] = g;
    runTotal[c] = static_cast<std::uint8_t>(runTotal[c] + r);
    capTotal[c] = static_cast<std::uint8_t>(capTotal[c] + g.cap);
  }

  // Gives `total` balls of colour c out over `list` in order, at least one each, as groupCanonical() does.
  auto distribute = [](State& child, const Member* list, int count, int total, int c) {
    int extra = total - count;
    for (int q = 0; q < count; ++q) {
      const int more = std::min(extra, list[q].cap - 1);
      extra -= more;
      child.t[list[q].index] = withBalls(list[q].base, c, 1 + more);
    }
  };
  auto push = [&](State& child, int colour, bool toEmpty) {
    sortTubes(child, n);
    if (!keep(child)) return;
    Child c;
    c.s = child;
    c.h = rules.sortAll ? lowerBound(child, n) : 0;
    c.score = scoreOf(c.h, toEmpty);
    c.a = static_cast<std::uint8_t>(colour);
    out.push_back(c);
  };

  // The four balls of a colour all in single-colour tubes can never be covered again: merging them is the
  // only move worth looking at.
  for (int c = 1; c < 16; ++c) {
    if (groupSize[c] >= 2 && (rules.fourBalls >> c & 1) && pureBalls[c] == rules::kSlots) {
      State child = s;
      for (int q = 0; q < groupSize[c]; ++q) child.t[group[c][q].index] = q == 0 ? static_cast<Tube>(c * 0x1111u) : 0;
      push(child, c, false);
      return;
    }
  }

  std::array<Member, kMaxTubes + 1> list;
  for (int c = 1; c < 16; ++c) {
    const int m = groupSize[c];
    if (m == 0) continue;
    const int total = runTotal[c];
    const Member empty{firstEmpty, 0, rules::kSlots};
    // One ball starts a new tube: some tube keeps a run of two or more, and (splitting a single-colour
    // tube never helps) that tube has other balls below.
    if (firstEmpty >= 0 && total >= m + 1) {
      bool fromMixed = false;
      for (int q = 0; q < m && !fromMixed; ++q) fromMixed = group[c][q].base != 0 && group[c][q].cap >= 2;
      if (fromMixed) {
        State child = s;
        list[0] = empty;
        std::copy(group[c].begin(), group[c].begin() + m, list.begin() + 1);
        distribute(child, list.data(), m + 1, total, c);
        push(child, c, true);
      }
    }
    for (int q = 0; q < m; ++q) {
      const Member& g = group[c][q];
      if (q > 0 && group[c][q - 1].base == g.base) continue;  // same lower part, same states
      const int others = capTotal[c] - g.cap;
      // The tube's base shows its top run, which joins that colour's group.
      auto expose = [&](State& child) {
        child.t[g.index] = g.base;
        if (g.base == 0) return;
        const int k = ballsIn(g.base);
        const int d = topOf(g.base, k);
        const int r = topRun(g.base, k);
        const Member joined{g.index, lowSlots(g.base, k - r), rules::kSlots - (k - r)};
        int count = 0;
        bool placed = false;
        for (int p = 0; p < groupSize[d]; ++p) {
          if (!placed && group[d][p].base > joined.base) {
            list[count++] = joined;
            placed = true;
          }
          list[count++] = group[d][p];
        }
        if (!placed) list[count++] = joined;
        distribute(child, list.data(), count, runTotal[d] + r, d);
      };
      // The whole run onto the rest of the group.
      if (m >= 2 && total <= others) {
        State child = s;
        int count = 0;
        for (int p = 0; p < m; ++p)
          if (p != q) list[count++] = group[c][p];
        distribute(child, list.data(), count, total, c);
        expose(child);
        push(child, c, false);
      }
      // The last ball of the run into an empty tube, the rest onto the group.
      if (firstEmpty >= 0 && g.base != 0 && total - 1 <= others) {
        State child = s;
        int count = 0;
        list[count++] = empty;
        for (int p = 0; p < m; ++p)
          if (p != q) list[count++] = group[c][p];
        distribute(child, list.data(), count, total, c);
        expose(child);
        push(child, c, true);
      }
    }
  }
}

// ---- Board helpers.

bool validBoard(const SolverBoard& board) {
  if (board.tubeCount < 1 || board.tubeCount > kMaxTubes) return false;
  for (int i = 0; i < kMaxTubes; ++i) {
    bool gap = false;
    for (int slot = 0; slot < rules::kSlots; ++slot) {
      const int c = board.tubes[i][slot];
      if (c > 15) return false;
      if (c != 0 && (gap || i >= board.tubeCount)) return false;
      if (c == 0) gap = true;
    }
  }
  return true;
}

Tube encode(const std::array<std::uint8_t, rules::kSlots>& tube) {
  unsigned v = 0;
  for (int slot = 0; slot < rules::kSlots; ++slot) v |= static_cast<unsigned>(tube[slot]) << (4 * slot);
  return static_cast<Tube>(v);
}

State canonical(const SolverBoard& board) {
  State s;
  for (int i = 0; i < board.tubeCount; ++i) s.t[i] = encode(board.tubes[i]);
  sortTubes(s, board.tubeCount);
  return s;
}

Rules rulesFor(const SolverBoard& board) {
  Rules r;
  r.tubes = board.tubeCount;
  r.needed = neededCompleteTubes(board.tubeCount);
  std::array<int, 16> balls{};
  for (int i = 0; i < board.tubeCount; ++i)
    for (int slot = 0; slot < rules::kSlots; ++slot) ++balls[board.tubes[i][slot]];
  r.standard = true;
  bool fourEach = true;
  for (int c = 1; c < 16; ++c) {
    if (balls[c] > rules::kSlots) r.standard = false;
    if (balls[c] == rules::kSlots) r.fourBalls = static_cast<std::uint16_t>(r.fourBalls | (1u << c));
    if (balls[c] != 0) ++r.colours;
    if (balls[c] != 0 && balls[c] != rules::kSlots) fourEach = false;
  }
  r.sortAll = fourEach && r.needed >= r.colours;
  return r;
}

// Single moves between canonical indices, turned into moves between the board's own tubes.
// states[k] is the canonical state move k starts from.
std::vector<SolverMove> singleToBoardMoves(const SolverBoard& start, const std::vector<State>& states,
                                           const std::vector<std::pair<int, int>>& canonicalMoves) {
  SolverBoard board = start;
  std::vector<SolverMove> moves;
  moves.reserve(canonicalMoves.size());
  for (std::size_t k = 0; k < canonicalMoves.size(); ++k) {
    const Tube a = states[k].t[static_cast<std::size_t>(canonicalMoves[k].first)];
    const Tube b = states[k].t[static_cast<std::size_t>(canonicalMoves[k].second)];
    int from = -1;
    int to = -1;
    for (int i = 0; i < board.tubeCount && from < 0; ++i)
      if (encode(board.tubes[static_cast<std::size_t>(i)]) == a) from = i;
    for (int i = 0; i < board.tubeCount && to < 0; ++i)
      if (i != from && encode(board.tubes[static_cast<std::size_t>(i)]) == b) to = i;
    const SolverMove m{from + 1, to + 1};
    applyMove(board, m);
    moves.push_back(m);
  }
  return moves;
}

// Grouped moves, turned into single moves: from the board (some arrangement of `states[k]`) a short
// breadth-first search over moves of the colour concerned finds an arrangement of the next state.
std::vector<SolverMove> groupedToBoardMoves(const SolverBoard& start, const std::vector<State>& next,
                                            const std::vector<int>& colours) {
  const int n = start.tubeCount;
  std::vector<SolverMove> moves;
  std::array<Tube, kMaxTubes> board{};
  for (int i = 0; i < n; ++i) board[static_cast<std::size_t>(i)] = encode(start.tubes[static_cast<std::size_t>(i)]);
  auto classOf = [n](const std::array<Tube, kMaxTubes>& b) {
    State s;
    std::copy(b.begin(), b.begin() + n, s.t.begin());
    return groupCanonical(s, n);
  };
  struct Node {
    std::array<Tube, kMaxTubes> b;
    int parent;
    SolverMove move;
  };
  for (std::size_t k = 0; k < next.size(); ++k) {
    const int c = colours[k];
    std::vector<Node> nodes{Node{board, -1, {}}};
    std::vector<State> seen{[&] {
      State s;
      std::copy(board.begin(), board.begin() + n, s.t.begin());
      sortTubes(s, n);
      return s;
    }()};
    int goal = -1;
    for (std::size_t q = 0; q < nodes.size() && goal < 0; ++q) {
      for (int from = 0; from < n && goal < 0; ++from) {
        const Tube a = nodes[q].b[static_cast<std::size_t>(from)];
        const int na = ballsIn(a);
        if (na == 0 || topOf(a, na) != c) continue;
        for (int to = 0; to < n && goal < 0; ++to) {
          const Tube b = nodes[q].b[static_cast<std::size_t>(to)];
          const int nb = ballsIn(b);
          if (to == from || nb == rules::kSlots || (nb > 0 && topOf(b, nb) != c)) continue;
          Node child{nodes[q].b, static_cast<int>(q), SolverMove{from + 1, to + 1}};
          child.b[static_cast<std::size_t>(from)] = lowSlots(a, na - 1);
          child.b[static_cast<std::size_t>(to)] = withBalls(b, c, 1);
          State plain;
          std::copy(child.b.begin(), child.b.begin() + n, plain.t.begin());
          sortTubes(plain, n);
          if (std::find(seen.begin(), seen.end(), plain) != seen.end()) continue;
          seen.push_back(plain);
          nodes.push_back(child);
          if (classOf(child.b) == next[k]) goal = static_cast<int>(nodes.size()) - 1;
        }
      }
    }
    // The search generated the step, so a goal is always found; guard anyway against a silent wrong path.
    if (goal < 0) return {};
    std::vector<SolverMove> step;
    for (int q = goal; nodes[static_cast<std::size_t>(q)].parent >= 0; q = nodes[static_cast<std::size_t>(q)].parent)
      step.push_back(nodes[static_cast<std::size_t>(q)].move);
    moves.insert(moves.end(), step.rbegin(), step.rend());
    board = nodes[static_cast<std::size_t>(goal)].b;
  }
  return moves;
}

// Depth-first search, children tried best score first, every state stored once.
template <bool Grouped>
SearchStats depthFirst(const SolverBoard& board, const Rules& rules, std::size_t maxStates, bool wantMoves) {
  SearchStats stats;
  const State start = Grouped ? groupCanonical(canonical(board), rules.tubes) : canonical(board);

  struct Frame {
    std::size_t begin = 0, end = 0, next = 0;  // this state's children in `pool`
    std::size_t self = 0;                      // index of this state in `pool` (unused for the root)
  };
  StateSet seen;
  seen.insert(start);
  std::vector<Child> pool;
  std::vector<Frame> stack;
  pool.reserve(1024);
  stack.reserve(256);
  auto keep = [&](const State& c) { return seen.insert(c); };

  // Pushes the state's frame and its new children; returns the child that wins, if one does. The state is
  // taken by value because adding children may move the pool it lives in.
  auto expand = [&](const State s, std::size_t self) -> std::optional<std::size_t> {
    ++stats.expanded;
    const std::size_t begin = pool.size();
    stack.push_back(Frame{begin, begin, begin, self});
    if constexpr (Grouped) {
      generateGrouped(s, rules, pool, keep);
    } else {
      generateSingle(s, rules, pool, keep);
    }
    for (std::size_t i = begin; i < pool.size(); ++i)
      if (wonAt(pool[i].s, pool[i].h, rules)) return i;
    // Few children: an insertion sort, stable, without the allocation std::stable_sort makes.
    for (std::size_t i = begin + 1; i < pool.size(); ++i) {
      const Child c = pool[i];
      std::size_t j = i;
      for (; j > begin && pool[j - 1].score > c.score; --j) pool[j] = pool[j - 1];
      pool[j] = c;
    }
    stack.back().end = pool.size();
    return std::nullopt;
  };

  std::optional<std::size_t> winner = expand(start, 0);
  while (!winner && !stack.empty() && seen.size() < maxStates) {
    Frame& top = stack.back();
    if (top.next == top.end) {
      pool.resize(top.begin);
      stack.pop_back();
      continue;
    }
    const std::size_t next = top.next++;
    winner = expand(pool[next].s, next);
  }
  stats.states = seen.size();
  if (!winner) {
    stats.result = stack.empty() ? Feasibility::Unsolvable : Feasibility::Undecided;
    return stats;
  }

  if (!wantMoves) {
    stats.result = Feasibility::Solvable;
    return stats;
  }
  // The path: the children the frames above the root were expanded from, then the winning one.
  std::vector<const Child*> path;
  for (std::size_t f = 1; f < stack.size(); ++f) path.push_back(&pool[stack[f].self]);
  path.push_back(&pool[*winner]);
  if constexpr (Grouped) {
    std::vector<State> next;
    std::vector<int> colours;
    for (const Child* c : path) {
      next.push_back(c->s);
      colours.push_back(c->a);
    }
    stats.moves = groupedToBoardMoves(board, next, colours);
  } else {
    std::vector<State> from{start};
    std::vector<std::pair<int, int>> moves;
    for (const Child* c : path) {
      moves.emplace_back(c->a, c->b);
      from.push_back(c->s);
    }
    from.pop_back();
    stats.moves = singleToBoardMoves(board, from, moves);
  }
  stats.result = stats.moves.empty() ? Feasibility::Undecided : Feasibility::Solvable;
  return stats;
}

SearchStats search(const SolverBoard& board, std::size_t maxStates, bool wantMoves) {
  SearchStats stats;
  if (!validBoard(board)) {
    stats.result = Feasibility::Unsolvable;
    return stats;
  }
  if (isWon(board)) {
    stats.result = Feasibility::Solvable;
    return stats;
  }
  const Rules rules = rulesFor(board);
  if (canonical(board) == State{}) {
    stats.result = Feasibility::Unsolvable;  // no balls and not won
    return stats;
  }
  return rules.standard ? depthFirst<true>(board, rules, maxStates, wantMoves)
                        : depthFirst<false>(board, rules, maxStates, wantMoves);
}

}  // namespace

SolverBoard boardFromDealOrder(std::span<const int> dealOrder, int tubeCount) {
  const int balls = static_cast<int>(dealOrder.size());
  if (balls == 0 || balls % rules::kSlots != 0) throw std::invalid_argument("deal size must be a multiple of 4");
  if (tubeCount < 1 || tubeCount > kMaxTubes || balls > tubeCount * rules::kSlots)
    throw std::invalid_argument("deal does not fit the tubes");
  const int colours = balls / rules::kSlots;
  SolverBoard board;
  board.tubeCount = tubeCount;
  std::vector<bool> used(static_cast<std::size_t>(balls) + 1, false);
  for (int j = 1; j <= balls; ++j) {
    const int p = dealOrder[static_cast<std::size_t>(j - 1)];
    if (p < 1 || p > balls || used[static_cast<std::size_t>(p)])
      throw std::invalid_argument("deal is not a permutation of the positions");
    used[static_cast<std::size_t>(p)] = true;
    board.tubes[static_cast<std::size_t>((p - 1) / rules::kSlots)][static_cast<std::size_t>((p - 1) % rules::kSlots)] =
        static_cast<std::uint8_t>(rules::colourOfBall(j, colours));
  }
  return board;
}

int completeTubeCount(const SolverBoard& board) {
  int k = 0;
  for (int i = 0; i < board.tubeCount && i < kMaxTubes; ++i)
    k += complete(encode(board.tubes[static_cast<std::size_t>(i)])) ? 1 : 0;
  return k;
}

int neededCompleteTubes(int tubeCount) { return rules::neededCompleteTubes(tubeCount); }

bool isWon(const SolverBoard& board) { return completeTubeCount(board) >= neededCompleteTubes(board.tubeCount); }

bool isLegalMove(const SolverBoard& board, SolverMove move) {
  if (move.from < 1 || move.from > board.tubeCount || move.to < 1 || move.to > board.tubeCount || move.from == move.to)
    return false;
  const Tube a = encode(board.tubes[static_cast<std::size_t>(move.from - 1)]);
  const Tube b = encode(board.tubes[static_cast<std::size_t>(move.to - 1)]);
  const int na = ballsIn(a);
  const int nb = ballsIn(b);
  if (na == 0 || nb == rules::kSlots) return false;
  return nb == 0 || topOf(a, na) == topOf(b, nb);
}

bool applyMove(SolverBoard& board, SolverMove move) {
  if (!isLegalMove(board, move)) return false;
  auto& a = board.tubes[static_cast<std::size_t>(move.from - 1)];
  auto& b = board.tubes[static_cast<std::size_t>(move.to - 1)];
  const int na = ballsIn(encode(a));
  const int nb = ballsIn(encode(b));
  b[static_cast<std::size_t>(nb)] = a[static_cast<std::size_t>(na - 1)];
  a[static_cast<std::size_t>(na - 1)] = 0;
  return true;
}

SearchStats searchWithStats(const SolverBoard& board, std::size_t maxStates, bool wantMoves) {
  return search(board, maxStates, wantMoves);
}

std::optional<std::vector<SolverMove>> solve(const SolverBoard& board, std::size_t maxStates) {
  SearchStats stats = search(board, maxStates, true);
  if (stats.result != Feasibility::Solvable) return std::nullopt;
  return std::move(stats.moves);
}

Feasibility checkFeasible(const SolverBoard& board, std::size_t maxStates) {
  return search(board, maxStates, false).result;
}

int movesLowerBound(const SolverBoard& board) {
  if (!validBoard(board) || !rulesFor(board).sortAll) return 0;
  return lowerBound(canonical(board), board.tubeCount);
}

// ---- The shortest-path search, in steps.

struct ShortestSearch::Impl {
  struct Node {
    State s;
    std::uint32_t parent = 0;
    std::uint16_t g = 0;
    std::uint8_t from = 0, to = 0;
  };
  struct Open {
    double f;
    int g;
    std::uint32_t node;
    // Smallest f first; among equals the deeper node, which reaches a goal sooner.
    bool operator<(const Open& o) const { return f != o.f ? f > o.f : g < o.g; }
  };

  SolverBoard board;
  Rules rules;
  State start;
  double weight = 1.0;
  std::size_t maxStates = 0;
  Status status = Status::Running;
  std::size_t expanded = 0;
  std::size_t stored = 0;
  std::vector<Node> nodes;
  StateIndex index;
  std::priority_queue<Open> open;
  ChildBuffer children;
  std::array<std::uint32_t, static_cast<std::size_t>(kMaxTubes) * kMaxTubes> tags{};
  std::vector<SolverMove> moves;

  // Settles the boards that need no search; the rest start with the start state open.
  void begin() {
    if (!validBoard(board)) {
      status = Status::Unsolvable;
      return;
    }
    if (isWon(board)) {
      status = Status::Solved;
      return;
    }
    rules = rulesFor(board);
    start = canonical(board);
    if (start == State{}) {
      status = Status::Unsolvable;
      return;
    }
    nodes.push_back(Node{start, 0, 0, 0, 0});
    const auto stateAt = [this](std::uint32_t k) -> const State& { return nodes[k].s; };
    index.insert(start, StateIndex::tagOf(start), 0, stateAt);
    open.push({rules.sortAll ? weight * lowerBound(start, rules.tubes) : 0.0, 0, 0});
  }

  // One state taken off the open list: true when the search is over.
  bool expandOne() {
    if (open.empty()) {
      status = Status::Unsolvable;
      return true;
    }
    const Open cur = open.top();
    open.pop();
    if (cur.g != nodes[cur.node].g) return false;  // reached more cheaply since
    const State s = nodes[cur.node].s;
    // f = g + weight * h with weight >= 1, so f equals g exactly when h is 0.
    if (wonAt(s, cur.f == cur.g ? 0 : 1, rules)) {
      finish(cur.node);
      return true;
    }
    ++expanded;
    children.clear();
    generateSingle(s, rules, children, [](const State&) { return true; });
    for (std::size_t q = 0; q < children.size(); ++q) {
      tags[q] = StateIndex::tagOf(children[q].s);
      __builtin_prefetch(index.home(tags[q]));
    }
    const auto stateAt = [this](std::uint32_t k) -> const State& { return nodes[k].s; };
    for (std::size_t q = 0; q < children.size(); ++q) {
      const Child& c = children[q];
      const int g = cur.g + 1;
      const auto [k, fresh] = index.insert(c.s, tags[q], static_cast<std::uint32_t>(nodes.size()), stateAt);
      if (fresh) {
        if (nodes.size() >= maxStates) {
          status = Status::OutOfBudget;
          release();
          return true;
        }
        nodes.push_back(Node{c.s, cur.node, static_cast<std::uint16_t>(g), c.a, c.b});
      } else {
        Node& known = nodes[k];
        if (known.g <= g) continue;
        known.g = static_cast<std::uint16_t>(g);
        known.parent = cur.node;
        known.from = c.a;
        known.to = c.b;
      }
      open.push({g + weight * c.h, g, k});
    }
    return false;
  }

  void finish(std::uint32_t goal) {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t k = goal; k != 0; k = nodes[k].parent) chain.push_back(k);
    std::reverse(chain.begin(), chain.end());
    std::vector<State> from{start};
    std::vector<std::pair<int, int>> canonicalMoves;
    for (std::uint32_t k : chain) {
      canonicalMoves.emplace_back(nodes[k].from, nodes[k].to);
      from.push_back(nodes[k].s);
    }
    from.pop_back();
    moves = singleToBoardMoves(board, from, canonicalMoves);
    status = Status::Solved;
    release();
  }

  // A finished search keeps only its answer.
  void release() {
    stored = nodes.size();
    nodes = {};
    index = StateIndex{};
    open = {};
  }
};

ShortestSearch::ShortestSearch(const SolverBoard& board, double weight, std::size_t maxStates)
    : impl_(std::make_unique<Impl>()) {
  impl_->board = board;
  impl_->weight = std::max(weight, 1.0);
  impl_->maxStates = maxStates;
  impl_->begin();
}

ShortestSearch::~ShortestSearch() = default;
ShortestSearch::ShortestSearch(ShortestSearch&&) noexcept = default;
ShortestSearch& ShortestSearch::operator=(ShortestSearch&&) noexcept = default;

ShortestSearch::Status ShortestSearch::advance(std::size_t expansions) {
  Impl& m = *impl_;
  const std::size_t stopAt = m.expanded + expansions < m.expanded ? SIZE_MAX : m.expanded + expansions;
  while (m.status == Status::Running && m.expanded < stopAt)
    if (m.expandOne()) break;
  return m.status;
}

ShortestSearch::Status ShortestSearch::status() const { return impl_->status; }

const std::vector<SolverMove>& ShortestSearch::moves() const { return impl_->moves; }

std::size_t ShortestSearch::expanded() const { return impl_->expanded; }

std::size_t ShortestSearch::stored() const {
  return impl_->status == Status::Running ? impl_->nodes.size() : impl_->stored;
}

std::optional<std::vector<SolverMove>> solveShort(const SolverBoard& board, double weight, std::size_t maxStates) {
  ShortestSearch search(board, weight, maxStates);
  if (search.advance(SIZE_MAX) != ShortestSearch::Status::Solved) return std::nullopt;
  return search.moves();
}

std::optional<Difficulty> rateDifficulty(const SolverBoard& board, std::size_t maxStates) {
  const auto shortest = solveShort(board, 1.0, maxStates);
  if (!shortest) return std::nullopt;
  Difficulty d;
  d.moves = static_cast<int>(shortest->size());
  SolverBoard at = board;
  for (const SolverMove& step : *shortest) {
    // Every distinct board one move away, as the player sees the choice.
    const State here = canonical(at);
    std::vector<State> tried;
    for (int from = 1; from <= at.tubeCount; ++from) {
      for (int to = 1; to <= at.tubeCount; ++to) {
        SolverBoard next = at;
        if (!applyMove(next, SolverMove{from, to})) continue;
        const State s = canonical(next);
        if (s == here || std::find(tried.begin(), tried.end(), s) != tried.end()) continue;
        tried.push_back(s);
        if (checkFeasible(next, kRatingFeasibilityBudget) == Feasibility::Unsolvable) ++d.traps;
      }
    }
    applyMove(at, step);
  }
  d.rating = d.moves + d.traps;
  return d;
}

}  // namespace puzzle
