#include "puzzle/random_deal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "puzzle/random_source.h"

namespace {

// Hands out the draws it was given, in order, and counts what was asked of it.
class ScriptedRandom final : public puzzle::RandomSource {
 public:
  ScriptedRandom(std::vector<int> ints, std::vector<std::uint32_t> raw)
      : ints_(std::move(ints)), raw_(std::move(raw)) {}
  int randomInt(int lo, int hi) override {
    EXPECT_LT(intsTaken, ints_.size()) << "more uniform draws than scripted";
    const int v = intsTaken < ints_.size() ? ints_[intsTaken] : lo;
    ++intsTaken;
    EXPECT_GE(v, lo);
    EXPECT_LE(v, hi);
    return v;
  }
  std::uint32_t systemRandom() override {
    EXPECT_LT(rawTaken, raw_.size()) << "more raw draws than scripted";
    return rawTaken < raw_.size() ? raw_[rawTaken++] : 0;
  }
  std::size_t intsTaken = 0;
  std::size_t rawTaken = 0;

 private:
  std::vector<int> ints_;
  std::vector<std::uint32_t> raw_;
};

TEST(RandomDeal, DrawsFromTheSourceItIsGivenAndRedrawsTheLaterOfEachEqualPair) {
  struct Case {
    const char* name;
    std::vector<int> ints;
    std::vector<std::uint32_t> raw;  // a redraw is raw mod n + 1
    std::array<int, 5> order;        // entry 0 stays 0
  };
  const Case cases[] = {
      {"already a permutation", {3, 1, 4, 2}, {}, {0, 3, 1, 4, 2}},
      {"the later of the first pair first", {1, 1, 2, 2}, {2, 3}, {0, 1, 3, 2, 4}},
      {"a redraw that meets an earlier value is redrawn again", {4, 4, 1, 2}, {0, 7, 2}, {0, 4, 1, 3, 2}},
  };
  for (const Case& c : cases) {
    ScriptedRandom random(c.ints, c.raw);
    std::array<int, 5> order{};
    random_deal::draw(random, order.data(), 4);
    EXPECT_EQ(order, c.order) << c.name;
    EXPECT_EQ(random.intsTaken, c.ints.size()) << c.name;
    EXPECT_EQ(random.rawTaken, c.raw.size()) << c.name;
  }
}

TEST(RandomDeal, AWinnableDealIsKeptAndAnUnwinnableOneRedrawnUpToTheCap) {
  // One colour on two tubes: any deal is won.
  ScriptedRandom none({}, {});
  std::array<int, 5> one{0, 2, 4, 1, 3};
  EXPECT_EQ(random_deal::redrawUntilPlayable(none, one.data(), 4, 2), 1);
  EXPECT_EQ(one, (std::array<int, 5>{0, 2, 4, 1, 3}));

  // Two colours alternating in two full tubes, no spare: no move exists, so every redraw (the same deal
  // again) is refused until the cap.
  std::vector<int> again;
  for (int deal = 1; deal < random_deal::kMaxAttempts; ++deal)
    for (int j = 1; j <= 8; ++j) again.push_back(j);
  ScriptedRandom same(again, {});
  std::array<int, 9> stuck{0, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(random_deal::redrawUntilPlayable(same, stuck.data(), 8, 2), random_deal::kMaxAttempts);
  EXPECT_EQ(same.intsTaken, again.size());
}

}  // namespace
