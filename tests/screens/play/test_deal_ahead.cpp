// The random deal's duplicate check and the deals drawn ahead: the same deals, the same random draws.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/services/random.h"
#include "puzzle/random_deal.h"
#include "screens/play/deal_ahead.h"
#include "screens/play/game_random.h"
#include "shell/store_keys.h"
#include "tests/screens/play/play_fixture.h"

namespace {

// The duplicate check as a scan that starts again from the top after every redraw.
void removeDuplicatesByRescanning(int* order, int n) {
  // Redraws one duplicate, then starts over, until a full pass finds no equal pair. With n = 4 and
  // balls 2 3 2 3, slots 1 and 3 match first, so slot 3 is redrawn before slots 2 and 4 are
  // compared.
  for (bool again = true; again;) {
    again = false;
    // Slot 0 is scanned too but never matches, since the test leaves it 0 and balls are 1..n.
    for (int i = 0; i <= n && !again; ++i)
      for (int j = i + 1; j <= n; ++j)
        if (order[i] == order[j]) {
          // The modulo keeps the ball in 1..n: for n = 52, a raw 103 gives 52 and a raw 104 gives
          // 1. The new ball may itself be a duplicate, hence another pass.
          order[j] = static_cast<int>(eng::random().systemRandom() % static_cast<std::uint32_t>(n) + 1u);
          again = true;
          break;
        }
  }
}

TEST(RandomDeal, TheIndexRedrawsTheSamePairsInTheSameOrderAsTheRescan) {
  for (int n : {4, 8, 12, 20, 36, 52}) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
      std::array<int, 100> drawn{};
      eng::random().seed(seed);
      for (int j = 1; j <= n; ++j) drawn[static_cast<std::size_t>(j)] = eng::random().randomInt(1, n);
      // A copy of the generator's state, so that both methods redraw from the same point.
      const eng::Random afterDraws = eng::random();

      std::array<int, 100> byIndex = drawn;
      GameRandom random;
      random_deal::removeDuplicates(random, byIndex.data(), n);
      const eng::Random afterIndex = eng::random();

      eng::random() = afterDraws;
      std::array<int, 100> byScan = drawn;
      removeDuplicatesByRescanning(byScan.data(), n);

      ASSERT_EQ(byIndex, byScan) << n << " balls, seed " << seed;
      // Equal deals alone would not show an extra or missing draw, which would shift every later
      // random number.
      ASSERT_TRUE(afterIndex == eng::random()) << "a different number of redraws: " << n << " balls, seed " << seed;
    }
  }
}

TEST(DealAhead, ATakenForecastIsTheDealAndTheDrawsOfDealingThen) {
  deal_ahead::clear();
  eng::random().seed(7);
  const eng::Random start = eng::random();
  deal_ahead::prepare(15);
  EXPECT_TRUE(eng::random() == start) << "preparing must not move the sources";
  const auto ahead = deal_ahead::take(15);
  ASSERT_TRUE(ahead);
  // Taking the forecast must leave the sources where live dealing would, so their state is kept
  // before the rewind to start.
  const eng::Random afterTaking = eng::random();

  eng::random() = start;
  std::array<int, 100> live{};
  GameRandom random;
  random_deal::draw(random, live.data(), 52);
  const int attempts = random_deal::redrawUntilPlayable(random, live.data(), 52, 15);
  EXPECT_EQ(ahead->order, live);
  EXPECT_EQ(ahead->attempts, attempts);
  EXPECT_TRUE(afterTaking == eng::random());
}

TEST(DealAhead, AForecastIsNotTakenOnceTheSourcesMovedOrForAnotherBoard) {
  deal_ahead::clear();
  eng::random().seed(8);
  deal_ahead::prepare(14);
  // The sources have not moved since the prepare; only the tube count differs.
  EXPECT_FALSE(deal_ahead::take(15));
  (void)eng::random().randomInt(1, 6);
  EXPECT_FALSE(deal_ahead::take(14));
  deal_ahead::prepareForLevel(334);  // a table row: nothing to draw ahead
  EXPECT_FALSE(deal_ahead::take(15));
}

// From the level select screen the way a player goes: the level select screen draws the random boards ahead.
class DealAheadInTheGame : public PlayFixture {
 protected:
  static GameHarness::Options openAll() {
    GameHarness::Options o;
    o.seed = 42;
    o.beforeLaunch = [](eng::HeadlessPlatform&) {
      storeSetInt(keys::LevelOpen, 335);
      storeSetInt(keys::SelectedBall, 1);
      storeSetBool(keys::FirstTimeLaunch, true);
    };
    return o;
  }
  DealAheadInTheGame() : PlayFixture(openAll()) {}

  std::vector<int> startFromLevelSelect(int level, bool forgetForecasts) {
    harness().advance(1.1);
    EXPECT_TRUE(harness().tapControl("play"));
    harness().waitForScene();
    harness().waitForInput();
    // This has to come after the level select screen is up, since that screen makes the forecasts,
    // and before the tap that would use one.
    if (forgetForecasts) deal_ahead::clear();
    EXPECT_TRUE(harness().tapControl("level:" + std::to_string(level)));
    harness().advance(0.3);  // the button's press animation, then the fade
    harness().waitForScene();
    std::vector<int> deal;
    if (!play()) {
      ADD_FAILURE() << "level " << level << " did not start";
      return deal;
    }
    for (int j = 1; j <= play()->getBallCount(); ++j) deal.push_back(play()->dealOrderAt(j));
    return deal;
  }
};

TEST_F(DealAheadInTheGame, ALevelDealtAtRandomStartsTheSameWithOrWithoutTheDealDrawnAhead) {
  const std::vector<int> withForecast = startFromLevelSelect(13, false);
  // Copied now because the second game seeds the same shared generator again.
  const eng::Random after = eng::random();
  // The first game is destroyed before the second is built; assignment alone would construct the
  // new one while the old still lived.
  harness_.reset();
  harness_ = std::make_unique<GameHarness>(openAll());
  const std::vector<int> without = startFromLevelSelect(13, true);
  EXPECT_EQ(withForecast, without);
  EXPECT_TRUE(after == eng::random());
}

}  // namespace
