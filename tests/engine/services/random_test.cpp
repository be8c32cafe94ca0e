/*
 * Checks that a seed fixes both kinds of draw, that a range is covered evenly, and that the widest
 * int range works. The first test reseeds the shared generator; the others seed their own.
 */
#include "engine/services/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

namespace {

TEST(Random, SameSeedGivesTheSameSequencesAgain) {
  eng::Random& r = eng::random();
  const auto draw = [&] {
    std::vector<long long> out;
    for (int i = 0; i < 50; ++i) {
      out.push_back(r.randomInt(0, 1000));
      out.push_back(r.systemRandom());
    }
    return out;
  };
  r.seed(7);
  const auto first = draw();
  r.seed(7);
  EXPECT_EQ(draw(), first);
  r.seed(8);
  EXPECT_NE(draw(), first);
}

TEST(Random, RandomIntCoversItsInclusiveRangeEvenly) {
  eng::Random r;
  r.seed(1);
  const struct { int lo, hi; } ranges[] = {{1, 6}, {-3, 2}, {4, 4}, {6, 1}};
  for (const auto& range : ranges) {
    const int lo = std::min(range.lo, range.hi), hi = std::max(range.lo, range.hi);
    // Scaled by width so each value is expected 6000 times: {-3, 2} holds 6 values, hence 36000
    // draws. The reversed {6, 1} must behave as 1 to 6.
    const int draws = 6000 * (hi - lo + 1);
    std::map<int, int> counts;
    for (int i = 0; i < draws; ++i) ++counts[r.randomInt(range.lo, range.hi)];
    ASSERT_EQ(counts.size(), static_cast<size_t>(hi - lo + 1)) << range.lo << ".." << range.hi;
    EXPECT_EQ(counts.begin()->first, lo);
    EXPECT_EQ(counts.rbegin()->first, hi);
    // The standard deviation is about 71 for six values, so 400 leaves ample room.
    for (const auto& [value, n] : counts) EXPECT_NEAR(n, 6000, 400) << value;
  }
}

TEST(Random, FullIntRangeReachesBothSigns) {
  eng::Random r;
  r.seed(3);
  bool negative = false, positive = false;
  for (int i = 0; i < 64; ++i) {
    const int v = r.randomInt(INT_MIN, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

}  // namespace
