// Faults the monkey found, pinned down as plain scenarios so they stay fixed.
#include <gtest/gtest.h>

#include "automation/game_harness.h"
#include "screens/level_select/level_screen.h"
#include "screens/theme_picker/theme_selection.h"

// Monkey seed 5, step 15459: the theme button does not lock input during its 0.2 s press animation, so a
// second tap inside it runs a second animation and a second picker opens over the first.
TEST(FoundByMonkey, TwoQuickTapsOnTheThemeButtonOpenOnePicker) {
  GameHarness game;
  ASSERT_TRUE(game.waitForInput());
  ASSERT_TRUE(game.tapControl("play"));
  game.advance(0.3);  // the play button's press animation, then the fade
  ASSERT_TRUE(game.waitForScene());
  ASSERT_NE(game.screen<LevelScreen>(), nullptr);
  ASSERT_TRUE(game.waitForInput());

  ASSERT_TRUE(game.tapControl("theme"));
  game.step();
  ASSERT_TRUE(game.tapControl("theme"));
  game.advance(1.5);
  EXPECT_EQ(game.popupCount<Theme_Selection>(), 1);
}
