// The whole game played by the level bot: from a fresh store through the menus by taps, every level won
// by tube taps with the solver's moves, Next on every popup, every interstitial closed by its X.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "automation/level_bot.h"
#include "engine/services/key_value_store.h"
#include "platform/desktop/sim_ad_network.h"
#include "shell/store_keys.h"

namespace {

/// Plays levels from..to on a new game and checks the run: every level of the range won by moves, in
/// order, the popups' unlock in the store, an interstitial asked for at the choice and after every Next,
/// and never a rewarded video (the skip).
void playAndCheck(int from, int to) {
  SCOPED_TRACE("levels " + std::to_string(from) + " to " + std::to_string(to));
  bot::LevelBotOptions o;
  o.from = from;
  o.to = to;
  GameHarness harness(bot::harnessOptionsFor(o));
  bot::LevelBot b(harness, o);
  const bot::LevelBotResult r = b.run();
  ASSERT_TRUE(r.ok()) << r.fault;

  const int levels = to - from + 1;
  ASSERT_EQ(r.levelsWon, levels);
  ASSERT_EQ(static_cast<int>(r.levels.size()), levels);
  long moves = 0;
  for (int i = 0; i < levels; ++i) {
    EXPECT_EQ(r.levels[i].level, from + i);
    EXPECT_GE(r.levels[i].moves, 1) << "level " << from + i;
    moves += r.levels[i].moves;
  }
  EXPECT_EQ(r.movesTapped, moves);
  EXPECT_EQ(harness.platform().store().getInt(keys::LevelOpen), to + 1);
  int interstitials = 0, rewarded = 0;
  for (const SimAdNetwork::Call& c : harness.sim()->calls()) {
    interstitials += c.operation == "show" && c.placement == "gameover";
    rewarded += c.operation == "show" && c.placement == "rewarded";
  }
  EXPECT_EQ(interstitials, levels + 1);
  EXPECT_EQ(rewarded, 0);
  // "gameover" is cached only at launch, so only the first request finds an ad to show.
  EXPECT_EQ(r.interstitialsClosed, 1);

  std::printf("[ bot      ] levels %d-%d: %d won, %ld moves tapped, %.1f s game time (%ld frames), %.2f s wall\n", from,
              to, r.levelsWon, r.movesTapped, r.gameSeconds, r.frames, r.wallSeconds);
}

// The whole game, sanitizer builds included: without drawing it is only some 180 000 cheap frames.
TEST(LevelBot, WinsEveryLevelByMovesFromAFreshStore) { playAndCheck(1, bot::kLastLevel); }

// A level far down the list, chosen after scrolling the level select screen by drags.
TEST(LevelBot, WinsFromALevelChosenFarDownTheList) { playAndCheck(291, 292); }

}  // namespace
