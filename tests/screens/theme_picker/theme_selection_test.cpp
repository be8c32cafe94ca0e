/*
 * Drives the theme picker popup by tapping named controls, as a player would, and checks the
 * icons, button tags, saved keys and globals that result. A test boots a store through openPicker,
 * which leads to the level select screen and opens the popup there. Rewards travel through shared
 * state: a fired reward sits in isVideoFlag until a waiting picker polls it, so the frames run
 * between tap, reward and check decide the outcome.
 */
#include "screens/theme_picker/theme_selection.h"

#include <filesystem>

#include "engine/nodes/menu.h"
#include "screens/level_select/level_screen.h"
#include "shell/globals.h"
#include "tests/screens/menus_fixture.h"

namespace {

class ThemeSelectionTest : public MenusTest {
 protected:
  void openPicker(StoreSeed seed = {}) {
    boot(seed);
    toLevelScreen();
    openAgain();
  }
  /// Opens the picker from the level select screen and waits out its lock.
  void openAgain() {
    ASSERT_TRUE(game->tapControl("theme"));
    game->advance(0.25);
    // Fetched again on each opening: closing removes the popup, so the pointer from before a close
    // must not be used.
    picker = game->popup<Theme_Selection>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(game->waitForInput());
  }
  // Takes the files in theme order. TS_Icon_Selected_n marks the chosen theme, TS_Icon_n one that
  // is unlocked but not chosen, and TS_Icon_Video one still locked behind an ad.
  void expectLooks(const char* one, const char* two, const char* three) {
    EXPECT_EQ(imageOf("theme:1"), one);
    EXPECT_EQ(imageOf("theme:2"), two);
    EXPECT_EQ(imageOf("theme:3"), three);
    // Both states always show the same file.
    for (int t = 1; t <= 3; ++t)
      EXPECT_EQ(picker->themeButton(t)->selectedImage()->source, picker->themeButton(t)->normalImage()->source);
  }
  // Read from the button, so it tells what was last drawn and not what the store holds; the two
  // differ after a late reward.
  int tag(int t) const { return picker->themeButton(t)->getTag(); }

  Theme_Selection* picker = nullptr;
};

TEST_F(ThemeSelectionTest, FirstOpeningShowsThemeOneSelectedAndTheOthersLocked) {
  openPicker();
  expectLooks("TS_Icon_Selected_1.png", "TS_Icon_Video.png", "TS_Icon_Video.png");
  EXPECT_EQ(tag(2), Theme_Selection::kLockedTag);
  EXPECT_EQ(tag(3), Theme_Selection::kLockedTag);
  EXPECT_EQ(picker->getLocalZOrder(), 1000000);
}

TEST_F(ThemeSelectionTest, UnlockedThemesSelectAndTheChoiceSurvivesReopening) {
  StoreSeed seed;
  // Unlock numbers run one behind theme numbers: this one opens theme 2, and ThemeUnLock2 belongs
  // to theme 3.
  seed.unlock1 = true;
  openPicker(seed);
  expectLooks("TS_Icon_Selected_1.png", "TS_Icon_2.png", "TS_Icon_Video.png");
  EXPECT_EQ(tag(2), Theme_Selection::kUnlockedTag);

  game->clearEffects();
  ASSERT_TRUE(game->tapControl("theme:2"));
  EXPECT_EQ(game->effectCount(kTap), 1);
  expectLooks("TS_Icon_1.png", "TS_Icon_Selected_2.png", "TS_Icon_Video.png");
  EXPECT_EQ(SelectedBall, 2);
  EXPECT_EQ(storeInt(keys::SelectedBall), 2);
  EXPECT_EQ(adCalls("show", "rewarded"), 0);

  ASSERT_TRUE(game->tapControl("close"));
  EXPECT_EQ(game->popupCount<Theme_Selection>(), 0);
  openAgain();
  expectLooks("TS_Icon_1.png", "TS_Icon_Selected_2.png", "TS_Icon_Video.png");

  ASSERT_TRUE(game->tapControl("theme:1"));
  expectLooks("TS_Icon_Selected_1.png", "TS_Icon_2.png", "TS_Icon_Video.png");
  EXPECT_EQ(storeInt(keys::SelectedBall), 1);
}

TEST_F(ThemeSelectionTest, RewardForTheRequestUnlocksSelectsAndPersists) {
  // Set before openPicker boots, so that the relaunch below finds the same file. The SQLite side
  // files go too, or values left by an earlier run could show theme 3 as already unlocked.
  storePath = ::testing::TempDir() + "menus_theme_reward.db";
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(storePath + suffix);
  openPicker();
  ads.clearCalls();
  ASSERT_TRUE(game->tapControl("theme:3"));
  // The pending number is the unlock key's: tapping theme 3 gives 2, while SelectedBall later
  // becomes 3.
  EXPECT_EQ(picker->pendingTheme(), 2);
  EXPECT_EQ(adCalls("setListener", ""), 1);
  EXPECT_EQ(adCalls("show", "rewarded"), 1);
  // A running ad alone must unlock nothing, however many frames pass before the reward.
  game->advance(1.0);
  EXPECT_FALSE(storeBool(keys::ThemeUnLock2));

  ads.fireReward("rewarded");
  game->step();
  EXPECT_TRUE(storeBool(keys::ThemeUnLock2));
  EXPECT_FALSE(storeBool(keys::ThemeUnLock1));
  EXPECT_EQ(storeInt(keys::SelectedBall), 3);
  EXPECT_EQ(SelectedBall, 3);
  EXPECT_EQ(isVideoFlag, 0);
  EXPECT_FALSE(isVideoRunning);
  expectLooks("TS_Icon_1.png", "TS_Icon_Video.png", "TS_Icon_Selected_3.png");
  EXPECT_EQ(tag(3), Theme_Selection::kUnlockedTag);
  EXPECT_EQ(tag(2), Theme_Selection::kLockedTag);

  // Unlocked for good: a new launch on the same store shows it.
  relaunch();
  toLevelScreen();
  openAgain();
  expectLooks("TS_Icon_1.png", "TS_Icon_Video.png", "TS_Icon_Selected_3.png");
}

TEST_F(ThemeSelectionTest, LateRewardOnlyWritesItsKeyOnTheNextRequest) {
  openPicker();
  ASSERT_TRUE(game->tapControl("theme:2"));
  game->advance(10.1);  // the wait is over
  ads.fireReward("rewarded");
  game->advance(0.5);
  // The reward was recorded, but with the wait over no poll takes it, so the flag stays set.
  EXPECT_EQ(isVideoFlag, 1);
  EXPECT_FALSE(storeBool(keys::ThemeUnLock1));

  // The next request's first poll takes the left-over reward: key written, nothing selected or redrawn.
  ASSERT_TRUE(game->tapControl("theme:3"));
  EXPECT_EQ(picker->pendingTheme(), 2);
  // A single step is enough for the first poll. The key written is that of the theme now pending,
  // 2, not that of theme 2, whose ad was shown first.
  game->step();
  EXPECT_TRUE(storeBool(keys::ThemeUnLock2));
  EXPECT_FALSE(storeBool(keys::ThemeUnLock1));
  EXPECT_EQ(isVideoFlag, 0);
  EXPECT_EQ(SelectedBall, 1);
  EXPECT_EQ(storeInt(keys::SelectedBall), 1);
  expectLooks("TS_Icon_Selected_1.png", "TS_Icon_Video.png", "TS_Icon_Video.png");
  EXPECT_EQ(tag(3), Theme_Selection::kLockedTag);

  // The next redraw reads the store.
  ASSERT_TRUE(game->tapControl("theme:1"));
  expectLooks("TS_Icon_Selected_1.png", "TS_Icon_Video.png", "TS_Icon_3.png");
  EXPECT_EQ(tag(3), Theme_Selection::kUnlockedTag);
}

TEST_F(ThemeSelectionTest, ClosingWhileWaitingLeavesTheRewardForLater) {
  openPicker();
  ASSERT_TRUE(game->tapControl("theme:2"));
  ASSERT_TRUE(game->tapControl("close"));
  EXPECT_EQ(game->popupCount<Theme_Selection>(), 0);
  ads.fireReward("rewarded");
  // Runs past the ten-second wait, so a poll that outlived the popup would have taken the flag by
  // now.
  game->advance(11);
  EXPECT_EQ(isVideoFlag, 1);
  EXPECT_FALSE(storeBool(keys::ThemeUnLock1));
  EXPECT_EQ(game->sceneName(), "LevelScreen");
}

TEST_F(ThemeSelectionTest, BackdropSwallowsTouchesMeantForTheScreenBelow) {
  openPicker();
  EXPECT_EQ(picker->themeButton(1)->getParent()->getParent()->getScaleY(), 0.8f);  // content layer squeezed
  game->clearEffects();
  // The level select screen's back button lies under the backdrop.
  ASSERT_TRUE(game->tapControl("back"));
  // Gives a scene change time to happen; checking at once could miss a tap that did get through.
  game->advance(0.5);
  EXPECT_EQ(game->sceneName(), "LevelScreen");
  EXPECT_EQ(game->effectCount(kTap), 0);
}

}  // namespace
