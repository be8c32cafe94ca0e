// Level designer: writes puzzle/level_table.cpp, the built-in start rows of the levels.
//
// For every band of levels (same tubes and colours) it deals candidate rows from its own fixed-seed
// generator, keeps those that start with no complete tube, differ from every other row and can be won,
// rates each with rateDifficulty (shortest solution plus the losing moves along it), and gives the band's
// levels rows of rising rating, spread over the candidates' range. The given rows stay at their levels and
// bound the rest: levels after a given row are at least as hard, levels before it at most as hard.
// Same program, same output: no clock, no std::random_device, no library distribution whose results vary
// between standard libraries.
//
//   level_designer [--out FILE] [--check] [--jobs N]
//     --out FILE  where to write (default: puzzle/level_table.cpp in the source tree)
//     --check     write nothing; exit 1 if FILE differs from what would be written
//     --jobs N    threads used to rate candidates (default: all cores); the output does not depend on it
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "puzzle/level_bands.h"
#include "puzzle/rules.h"
#include "puzzle/solver.h"

namespace {

using bands::Band;

bool hasRow(int level) {
  return (level >= 3 && level <= 12) || (level >= 23 && level <= 256) ||
         (level >= 258 && level <= 334 && level % 2 == 0);
}

// Rows the game must keep as they are.
const std::map<int, std::vector<int>>& givenRows() {
  static const std::map<int, std::vector<int>> rows = {
      {3, {11, 4, 6, 5, 3, 9, 8, 10, 2, 7, 1, 12}},
      {4, {7, 11, 4, 2, 8, 6, 9, 12, 1, 5, 3, 10}},
      {5, {8, 15, 6, 3, 2, 16, 4, 11, 12, 5, 1, 13, 10, 9, 7, 14}},
      {9, {1, 13, 19, 8, 2, 5, 18, 20, 15, 17, 3, 9, 14, 11, 12, 10, 16, 4, 6, 7}},
      {45, {11, 14, 6, 19, 9, 22, 15, 23, 12, 5, 24, 3, 4, 17, 1, 13, 8, 21, 2, 16, 10, 20, 18, 7}},
      {334, {30, 34, 21, 45, 13, 6,  16, 22, 46, 50, 10, 17, 3,  43, 44, 8,  48, 24, 27, 35, 49, 39, 2,  18, 36, 25,
             9,  20, 11, 40, 26, 12, 15, 32, 14, 7,  38, 1,  23, 42, 28, 37, 29, 52, 19, 41, 4,  5,  31, 47, 33, 51}},
  };
  return rows;
}

// Levels that replay another level's row (the same array in the table).
const std::map<int, int>& sharedRows() {
  static const std::map<int, int> shared = {{50, 45}, {53, 45}};
  return shared;
}

// Uniform in [0, n) by rejection, so the deal does not depend on the standard library's distributions.
std::uint64_t below(std::mt19937_64& rng, std::uint64_t n) {
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  std::uint64_t x;
  do x = rng();
  while (x >= limit);
  return x % n;
}

std::vector<int> dealRow(std::mt19937_64& rng, int balls) {
  std::vector<int> row(static_cast<std::size_t>(balls));
  for (int j = 0; j < balls; ++j) row[static_cast<std::size_t>(j)] = j + 1;
  for (int j = balls - 1; j > 0; --j)
    std::swap(row[static_cast<std::size_t>(j)], row[below(rng, static_cast<std::uint64_t>(j) + 1)]);
  return row;
}

// The board with its tubes sorted: two rows with the same key are the same puzzle.
std::vector<std::array<std::uint8_t, rules::kSlots>> puzzleKey(const puzzle::SolverBoard& board) {
  std::vector<std::array<std::uint8_t, rules::kSlots>> key(board.tubes.begin(), board.tubes.begin() + board.tubeCount);
  std::sort(key.begin(), key.end());
  return key;
}

struct Candidate {
  std::vector<int> row;
  puzzle::Difficulty difficulty;
  int serial = 0;  // order dealt, the last tie-break
};

bool easier(const Candidate& a, const Candidate& b) {
  if (a.difficulty.rating != b.difficulty.rating) return a.difficulty.rating < b.difficulty.rating;
  if (a.difficulty.moves != b.difficulty.moves) return a.difficulty.moves < b.difficulty.moves;
  return a.serial < b.serial;
}

// Rates the boards on `jobs` threads; result i belongs to board i whatever the thread count.
std::vector<std::optional<puzzle::Difficulty>> rateAll(const std::vector<puzzle::SolverBoard>& boards, int jobs) {
  std::vector<std::optional<puzzle::Difficulty>> out(boards.size());
  std::vector<std::thread> threads;
  for (int t = 0; t < jobs; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = static_cast<std::size_t>(t); i < boards.size(); i += static_cast<std::size_t>(jobs))
        out[i] = puzzle::rateDifficulty(boards[i]);
    });
  }
  for (auto& th : threads) th.join();
  return out;
}

struct Placed {
  int level;
  std::vector<int> row;
  puzzle::Difficulty difficulty;
  int sharesWith = 0;  // level whose row this one replays, or 0
};

// One run of free levels between given rows, with the ratings they must stay within.
struct Segment {
  std::vector<int> levels;
  int lowest = 0;
  int highest = 1 << 30;
};

constexpr int kPoolPerLevel = 6;  // candidates in range per level to choose from

std::vector<Placed> designBand(const Band& band, int bandIndex, int jobs,
                               std::set<std::vector<std::array<std::uint8_t, rules::kSlots>>>& used) {
  const int balls = bands::ballCountForTubes(band.tubes);
  std::vector<Placed> placed;
  std::vector<Segment> segments(1);
  for (int level = band.first; level <= band.last; ++level) {
    if (!hasRow(level)) continue;
    if (const auto given = givenRows().find(level); given != givenRows().end()) {
      const puzzle::SolverBoard board = puzzle::boardFromDealOrder(given->second, band.tubes);
      const auto d = puzzle::rateDifficulty(board);
      if (!d) throw std::runtime_error("given row of level " + std::to_string(level) + " cannot be rated");
      used.insert(puzzleKey(board));
      placed.push_back(Placed{level, given->second, *d, 0});
      segments.back().highest = d->rating;
      segments.push_back(Segment{{}, d->rating, 1 << 30});
    } else if (const auto shared = sharedRows().find(level); shared != sharedRows().end()) {
      placed.push_back(Placed{level, {}, {}, shared->second});
    } else {
      segments.back().levels.push_back(level);
    }
  }

  std::size_t wanted = 0;
  for (const Segment& s : segments) wanted += s.levels.size();
  if (wanted == 0) return placed;

  std::mt19937_64 rng(0x6D61726C65ull * 1000003ull + static_cast<std::uint64_t>(bandIndex));
  std::vector<Candidate> pool;
  int serial = 0;
  auto inRange = [&](const Segment& s) {
    return static_cast<std::size_t>(std::count_if(pool.begin(), pool.end(), [&](const Candidate& c) {
      return c.difficulty.rating >= s.lowest && c.difficulty.rating <= s.highest;
    }));
  };
  auto enough = [&] {
    return std::all_of(segments.begin(), segments.end(),
                       [&](const Segment& s) { return inRange(s) >= s.levels.size() * kPoolPerLevel; });
  };
  const int maxDeals = static_cast<int>(wanted) * 200 + 1000;
  while (!enough() && serial < maxDeals) {
    std::vector<std::vector<int>> rows;
    std::vector<puzzle::SolverBoard> boards;
    while (rows.size() < 64 && serial + static_cast<int>(rows.size()) < maxDeals) {
      std::vector<int> row = dealRow(rng, balls);
      const puzzle::SolverBoard board = puzzle::boardFromDealOrder(row, band.tubes);
      if (puzzle::completeTubeCount(board) > 0 || !used.insert(puzzleKey(board)).second) continue;
      rows.push_back(std::move(row));
      boards.push_back(board);
    }
    const auto ratings = rateAll(boards, jobs);
    for (std::size_t i = 0; i < rows.size(); ++i, ++serial) {
      if (!ratings[i]) continue;  // cannot be won (or not within the budget): not a level
      pool.push_back(Candidate{rows[i], *ratings[i], serial});
    }
  }

  std::sort(pool.begin(), pool.end(), easier);
  std::vector<bool> taken(pool.size(), false);
  for (const Segment& s : segments) {
    if (s.levels.empty()) continue;
    std::vector<std::size_t> eligible;
    for (std::size_t i = 0; i < pool.size(); ++i)
      if (!taken[i] && pool[i].difficulty.rating >= s.lowest && pool[i].difficulty.rating <= s.highest)
        eligible.push_back(i);
    if (eligible.size() < s.levels.size())
      throw std::runtime_error("band from level " + std::to_string(band.first) + ": too few candidates in range");
    // Evenly spaced from the easy end to the hard end of the candidates in range, leaving out the
    // outermost twentieth at either end (the hardest deals are outliers nobody would enjoy).
    const std::size_t k = s.levels.size();
    const std::size_t lo = (eligible.size() - 1) / 20;
    const std::size_t hi = eligible.size() - 1 - lo;
    for (std::size_t i = 0; i < k; ++i) {
      const std::size_t pick = eligible[k == 1 ? (lo + hi) / 2 : lo + (hi - lo) * i / (k - 1)];
      taken[pick] = true;
      placed.push_back(Placed{s.levels[i], pool[pick].row, pool[pick].difficulty, 0});
    }
  }
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.level < b.level; });
  return placed;
}

std::string render(const std::vector<Placed>& rows) {
  std::ostringstream out;
  out << "// Generated by tools/level_designer: do not edit by hand. Change the designer and run it again\n"
         "// (build the level_designer target and run it; it rewrites this file).\n"
         "//\n"
         "// Row of level L: entry j is the position index p = 4*(tube-1) + slot (slot 1 = bottom) where ball j\n"
         "// starts. Within a band the rows rise in rating (moves of a shortest solution plus the moves along it\n"
         "// that would lose the board); 3, 4, 5, 9, 45 and 334 are given rows, 50 and 53 replay level 45.\n"
         "#include \"puzzle/level_table.h\"\n"
         "\n"
         "#include <algorithm>\n"
         "#include <array>\n"
         "\n"
         "namespace puzzle {\n"
         "namespace {\n"
         "\n"
         "// One row a line, as the designer writes them.\n"
         "// clang-format off\n";
  for (const Placed& p : rows) {
    if (p.sharesWith != 0) continue;
    out << "constexpr std::array<int, " << p.row.size() << "> kLevel" << p.level << " = {";
    for (std::size_t j = 0; j < p.row.size(); ++j) out << (j ? ", " : "") << p.row[j];
    out << "};  // rating " << p.difficulty.rating << ": " << p.difficulty.moves << " moves, " << p.difficulty.traps
        << " traps\n";
  }
  out << "\n"
         "struct Row {\n"
         "  int level;\n"
         "  std::span<const int> balls;\n"
         "};\n"
         "\n"
         "constexpr std::array<Row, "
      << rows.size() << "> kRows = {{\n";
  for (const Placed& p : rows)
    out << "    {" << p.level << ", kLevel" << (p.sharesWith != 0 ? p.sharesWith : p.level) << "},\n";
  out << "}};\n"
         "// clang-format on\n"
         "\n"
         "}  // namespace\n"
         "\n"
         "std::span<const int> levelTableRow(int level) {\n"
         "  const auto row = std::lower_bound(kRows.begin(), kRows.end(), level, [](const Row& r, int l) { return "
         "r.level < l; });\n"
         "  return row != kRows.end() && row->level == level ? row->balls : std::span<const int>{};\n"
         "}\n"
         "\n"
         "}  // namespace puzzle\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  std::string outPath = std::string(MARBLESORT_SOURCE_DIR) + "/puzzle/level_table.cpp";
  bool check = false;
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      outPath = argv[++i];
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--jobs" && i + 1 < argc) {
      jobs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: level_designer [--out FILE] [--check] [--jobs N]\n");
      return 2;
    }
  }

  const auto started = std::chrono::steady_clock::now();
  std::vector<Placed> rows;
  std::set<std::vector<std::array<std::uint8_t, rules::kSlots>>> used;
  try {
    const auto kBands = bands::all();
    for (std::size_t b = 0; b < kBands.size(); ++b) {
      const auto bandStart = std::chrono::steady_clock::now();
      std::vector<Placed> band = designBand(kBands[b], static_cast<int>(b), jobs, used);
      if (band.empty()) continue;
      int low = 1 << 30, high = 0;
      for (const Placed& p : band)
        if (p.sharesWith == 0) low = std::min(low, p.difficulty.rating), high = std::max(high, p.difficulty.rating);
      std::printf("levels %3d-%3d: %2zu rows, %2d colours, rating %d..%d, %.1f s\n", kBands[b].first, kBands[b].last,
                  band.size(), bands::colourCountForTubes(kBands[b].tubes), low, high,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - bandStart).count());
      rows.insert(rows.end(), band.begin(), band.end());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "level_designer: %s\n", e.what());
    return 1;
  }

  const std::string text = render(rows);
  std::printf("%zu rows in %.1f s\n", rows.size(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  if (check) {
    std::ifstream in(outPath, std::ios::binary);
    std::stringstream current;
    current << in.rdbuf();
    if (current.str() != text) {
      std::fprintf(stderr, "level_designer: %s is not what the designer writes\n", outPath.c_str());
      return 1;
    }
    std::printf("%s is up to date\n", outPath.c_str());
    return 0;
  }
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    std::fprintf(stderr, "level_designer: cannot write %s\n", outPath.c_str());
    return 1;
  }
  std::printf("wrote %s\n", outPath.c_str());
  return 0;
}
