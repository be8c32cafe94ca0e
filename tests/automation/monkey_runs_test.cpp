// The monkey over the whole game: a few seeds across the ad network's modes and a store with every level
// open, each checked after every frame and required to reach every screen and popup.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "automation/monkey.h"

namespace {

struct Run {
  std::uint64_t seed;
  int adMode;
  int openLevels;
};

void PrintTo(const Run& r, std::ostream* os) {
  *os << "seed " << r.seed << ", ads " << r.adMode << ", open " << r.openLevels;
}

// Under the sanitizer preset a step costs about 3 to 4 ms on one core: six runs of this length take about a
// minute on two cores.
constexpr long kSteps = 6000;

class MonkeyRuns : public ::testing::TestWithParam<Run> {};

}  // namespace

TEST_P(MonkeyRuns, HoldsEveryCheckAndSeesEveryScreen) {
  MonkeyOptions o;
  o.seed = GetParam().seed;
  o.adMode = GetParam().adMode;
  o.openLevels = GetParam().openLevels;
  o.steps = kSteps;
  const MonkeyReport r = Monkey(o).run();
  std::cout << r.summary() << "\n";
  ASSERT_FALSE(r.failed) << r.failure;
  EXPECT_EQ(r.steps, kSteps);
  for (const char* screen : {"MainScreen", "LevelScreen", "PlayArea"}) EXPECT_TRUE(r.screens.count(screen)) << screen;
  for (const char* popup : {"Theme_Selection", "Exit_Popup", "LevelComplete"})
    EXPECT_TRUE(r.popups.count(popup)) << popup;
  if (o.adMode != 0) {
    for (const char* ad : {"gameover", "rewarded"}) EXPECT_TRUE(r.fullScreenAds.count(ad)) << ad;
  }
  EXPECT_GE(r.levelsCompleted, 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyRuns,
                         ::testing::Values(Run{1, 1, 0}, Run{2, 2, 0}, Run{3, 0, 0}, Run{4, 1, 0}, Run{5, 1, 335},
                                           Run{6, 2, 335}));

// A failure is only worth its seed if the seed gives the same run again.
TEST(Monkey, TheSameSeedRunsTheSameGame) {
  MonkeyOptions o;
  o.seed = 7;
  o.steps = 400;
  const MonkeyReport a = Monkey(o).run();
  const MonkeyReport b = Monkey(o).run();
  ASSERT_FALSE(a.failed) << a.failure;
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.gameSeconds, b.gameSeconds);
  EXPECT_EQ(a.actions, b.actions);
  EXPECT_EQ(a.screens, b.screens);
  EXPECT_EQ(a.tubeCounts, b.tubeCounts);
  EXPECT_EQ(a.levelsCompleted, b.levelsCompleted);
  EXPECT_EQ(a.highestLevelOpen, b.highestLevelOpen);
  // And another seed plays another game.
  o.seed = 8;
  EXPECT_NE(Monkey(o).run().frames, a.frames);
}
