/*
 * Checks the level select grid: where its 335 buttons stand, how the stored limit splits them into
 * open and locked, and what taps, drags, wheel notches and the back key do. Tests go through open,
 * which seeds the store, boots and walks to the screen, then act on controls by name. The global
 * SelectedLevel links tap and play screen: even a locked tap writes it, and starting a level
 * writes it again. Presses, glides and fades run on harness time, which has to be advanced before
 * their outcome can be read.
 */
#include "screens/level_select/level_screen.h"

#include <algorithm>

#include "engine/nodes/label.h"
#include "engine/nodes/scroll_view.h"
#include "screens/theme_picker/theme_selection.h"
#include "shell/globals.h"
#include "tests/screens/menus_fixture.h"

namespace {

class LevelScreenTest : public MenusTest {
 protected:
  // Refreshes the screen pointer each time, so a test may call it again after game.reset() with
  // another seed.
  void open(StoreSeed seed = {}) {
    boot(seed);
    toLevelScreen();
    screen = game->screen<LevelScreen>();
    ASSERT_NE(screen, nullptr);
  }
  // Counts log lines equal to the whole text, not lines containing it. Zero for the button's
  // "ENDED" line means that no button took the gesture as a click.
  int logCount(const std::string& line) const {
    int n = 0;
    for (const auto& l : game->log()) n += l == line;
    return n;
  }
  // Borrowed from the running scene: it goes stale once that scene is left or the game is reset.
  LevelScreen* screen = nullptr;
};

TEST_F(LevelScreenTest, GridOfThe125PixelButtons) {
  open();
  ASSERT_EQ(screen->levelButton(1)->getContentSize(), (eng::Size{125, 125}));
  // One row more than the buttons fill: 335 levels at four a row take 84 rows, the last holding
  // three. The extra row counts in the container height below.
  EXPECT_EQ(screen->rowCount(), 85);
  // 10·85 + 85·125 + 950
  EXPECT_EQ(screen->scrollView()->getInnerContainerSize(), (eng::Size{820, 12425}));

  // Columns: trunc(62.5) = 62, then + trunc(125 + 40) each; rows: 10·85 + 850 + 85·125 = 12325, then − 145.
  struct Case {
    int level;
    float x, y;
  };
  // The row step is 145, so row 84 stands at 12325 − 83·145 = 290. The column step is 165: 62,
  // 227, 392, 557.
  const Case cases[] = {{1, 62, 12325},  {2, 227, 12325}, {3, 392, 12325}, {4, 557, 12325}, {5, 62, 12180},
                        {8, 557, 12180}, {333, 62, 290},  {334, 227, 290}, {335, 392, 290}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(screen->levelButton(c.level)->getPosition(), (eng::Vec2{c.x, c.y}));
  }
  // Row 84 holds 333..335 only: nothing stands in its fourth column.
  EXPECT_EQ(screen->levelButton(336), nullptr);
  // Looks at positions, not names, so a node placed in the empty slot under another name would
  // fail too.
  for (eng::Node* b : screen->scrollView()->getInnerContainer()->getChildren())
    EXPECT_FALSE(b->getPosition().y == 290 && b->getPosition().x > 392) << b->getName();
  EXPECT_EQ(screen->scrollView()->getInnerContainer()->getChildren().size(), 335u);
}

TEST_F(LevelScreenTest, OpenAndLockedLooksFollowTheOpenLimit) {
  struct Case {
    int levelOpen;
    int lastOpen;
  };
  // 336 is the limit stored after level 335 is won; 1000 lies far past the end. Both must leave
  // all 335 levels open.
  for (const Case c : {Case{1, 1}, Case{7, 7}, Case{336, 335}, Case{1000, 335}}) {
    SCOPED_TRACE(c.levelOpen);
    StoreSeed seed;
    seed.levelOpen = c.levelOpen;
    open(seed);
    EXPECT_EQ(screen->openLimit(), c.levelOpen);  // past 335 as the Next button leaves it, not lowered
    // Samples both ends of the grid and both sides of the boundary: a limit of 7 gives 1, 7, 8 and
    // 335. With all levels open the third sample is 336, which has no button and is skipped.
    for (int n : {1, c.lastOpen, c.lastOpen + 1, 335}) {
      if (n > 335) continue;
      SCOPED_TRACE(n);
      const bool isOpen = n <= c.lastOpen;
      EXPECT_EQ(imageOf("level:" + std::to_string(n)), isOpen ? "LS_Level_Open.png" : "LS_LockButton.png");
      eng::Label* label = screen->levelLabel(n);
      EXPECT_EQ(label->getString(), std::to_string(n));
      EXPECT_TRUE(label->isBold());
      EXPECT_EQ(label->getColor(), isOpen ? eng::Color3B{} : LevelScreen::kLockedNumberColour);
    }
    game.reset();
  }
}

TEST_F(LevelScreenTest, LockedLevelDoesNothingButRecordTheTap) {
  StoreSeed seed;
  seed.levelOpen = 3;
  open(seed);
  // Clears what the walk to this screen left behind, so the counts below belong to the tap alone.
  game->clearEffects();
  ads.clearCalls();
  ASSERT_TRUE(game->tapControl("level:5"));
  EXPECT_EQ(logCount("Button clicked ENDED"), 1);
  EXPECT_EQ(SelectedLevel, 5);
  // Far longer than the 0.2 s press, so a sound, ad or scene change that the tap had set off late
  // would show by now.
  game->advance(1.0);
  EXPECT_EQ(game->effectCount(kTap), 0);
  EXPECT_EQ(adCalls("show", "gameover"), 0);
  EXPECT_EQ(game->sceneName(), "LevelScreen");
  EXPECT_EQ(screen->levelButton(5)->getScaleX(), 1.0f);
}

TEST_F(LevelScreenTest, OpenLevelAsksForAnAdAndStartsThatLevel) {
  StoreSeed seed;
  seed.levelOpen = 6;
  open(seed);
  game->clearEffects();
  ads.clearCalls();
  ASSERT_TRUE(game->tapControl("level:6"));
  EXPECT_EQ(SelectedLevel, 6);
  EXPECT_EQ(game->effectCount(kTap), 1);
  EXPECT_EQ(adCalls("show", "gameover"), 1);
  EXPECT_TRUE(game->inputEnabled());  // no lock during the press
  // Only the tapped button is pressed: down to (0.9, 0.9·0.8), back up, then the fade.
  eng::Button* six = screen->levelButton(6);
  float lowX = six->getScaleX(), lowY = six->getScaleY();
  // The scale is sampled every frame because the button is back at full size by the end. The time
  // bound stops the loop if the fade never starts.
  while (game->sceneName() == "LevelScreen" && game->time() < 5) {
    game->step();
    lowX = std::min(lowX, six->getScaleX());
    lowY = std::min(lowY, six->getScaleY());
    EXPECT_EQ(screen->levelButton(5)->getScaleX(), 1.0f);
  }
  EXPECT_FLOAT_EQ(lowX, 0.9f);
  EXPECT_FLOAT_EQ(lowY, 0.72f);
  // Has to be read before waitForScene: the button belongs to the level select screen, which
  // PlayArea replaces when the fade ends.
  EXPECT_FLOAT_EQ(six->getScaleX(), 1.0f);
  EXPECT_EQ(game->sceneName(), "transition");
  ASSERT_TRUE(game->waitForScene());
  EXPECT_EQ(game->sceneName(), "PlayArea");
  EXPECT_EQ(SelectedLevel, 6);
}

TEST_F(LevelScreenTest, ALockedLevelTappedDuringAnOpenOnesPressStartsNothingLocked) {
  StoreSeed seed;
  seed.levelOpen = 2;
  open(seed);
  // An open level's press takes no input lock, which is what lets the second tap through.
  ASSERT_TRUE(game->tapControl("level:2"));
  ASSERT_TRUE(game->tapControl("level:7"));  // locked, inside the 0.2 s press of level 2
  EXPECT_EQ(SelectedLevel, 7) << "a locked tap still records the level";
  game->advance(0.3);  // the press animation ends and the fade begins
  ASSERT_TRUE(game->waitForScene());
  EXPECT_EQ(game->sceneName(), "PlayArea");
  EXPECT_EQ(SelectedLevel, 2) << "the level whose button was pressed is the one started";
}

TEST_F(LevelScreenTest, DragOverTheGridScrollsAndSelectsNothing) {
  StoreSeed seed;
  // With every level open, a drag mistaken for a tap would start a level instead of landing
  // harmlessly on a locked button.
  seed.levelOpen = 335;
  open(seed);
  const int before = SelectedLevel;
  const float top = screen->scrollView()->getInnerContainerPosition().y;
  const eng::Vec2 start = game->controlCentre("level:1");
  // Window y grows downwards, so this drag moves up the window and pulls lower rows into view,
  // while the container's own y rises.
  game->drag(start, {start.x, start.y - 300}, 0.3);
  game->advance(0.5);
  EXPECT_GT(screen->scrollView()->getInnerContainerPosition().y, top + 100);
  EXPECT_EQ(logCount("Button clicked ENDED"), 0);
  EXPECT_EQ(SelectedLevel, before);
  EXPECT_EQ(game->sceneName(), "LevelScreen");
}

TEST_F(LevelScreenTest, OneWheelNotchScrollsOneRowAndTheLastLevelIsInReach) {
  open();
  const eng::Vec2 grid = game->controlCentre("level:6");
  // Both rows are measured before the wheel moves them, to compare level 5's new place with level
  // 1's old one.
  const float row1 = game->controlCentre("level:1").y;
  const float row2 = game->controlCentre("level:5").y;
  game->platform().wheel(grid, -1);  // towards the user: further down the grid
  game->advance(1.0);
  EXPECT_NEAR(game->controlCentre("level:5").y, row1, 0.5f) << "the second row stands where the first stood";
  EXPECT_LT(row1, row2) << "rows run down the window";
  // 335 levels in 84 rows: the last one comes into reach within as many notches.
  for (int i = 0; i < 84 && !game->controlRect("level:335"); ++i) {
    game->platform().wheel(grid, -1);
    game->advance(0.3);
  }
  game->advance(1.0);
  EXPECT_TRUE(game->controlRect("level:335"));
}

TEST_F(LevelScreenTest, ATapThatStopsAFlingStartsNoLevel) {
  StoreSeed seed;
  seed.levelOpen = 335;
  open(seed);
  const eng::Vec2 start = game->controlCentre("level:9");
  game->drag(start, {start.x, start.y - 400}, 0.1);  // a flick: the grid glides on after the finger
  // Without a glide still running, the tap below would be an ordinary one and the test would prove
  // nothing.
  ASSERT_TRUE(screen->scrollView()->isMoving());
  const int before = SelectedLevel;
  game->tap(start.x, start.y);
  game->advance(1.0);
  EXPECT_EQ(logCount("Button clicked ENDED"), 0);
  EXPECT_EQ(SelectedLevel, before);
  EXPECT_EQ(game->sceneName(), "LevelScreen");
  EXPECT_FALSE(screen->scrollView()->isMoving()) << "the tap caught the grid";
}

TEST_F(LevelScreenTest, BackKeyGoesHomeAtOnceAndTheBackButtonFades) {
  open();
  game->back();
  EXPECT_EQ(game->sceneName(), "MainScreen");

  ASSERT_TRUE(game->waitForInput());
  // This builds a new level select screen without refreshing the screen pointer, so the rest of
  // the test goes by control and scene names.
  toLevelScreen();
  game->clearEffects();
  ASSERT_TRUE(game->tapControl("back"));
  EXPECT_EQ(game->effectCount(kTap), 1);
  EXPECT_FALSE(game->inputEnabled());
  // The two steps bracket the start of the fade: not yet at 0.15 s after the tap, begun by 0.25 s.
  game->advance(0.15);
  EXPECT_EQ(game->sceneName(), "LevelScreen");
  game->advance(0.1);
  EXPECT_EQ(game->sceneName(), "transition");
  ASSERT_TRUE(game->waitForScene());
  EXPECT_EQ(game->sceneName(), "MainScreen");
}

TEST_F(LevelScreenTest, ThemeButtonOpensThePickerAndTheBackKeyOverItGoesHome) {
  open();
  game->clearEffects();
  ASSERT_TRUE(game->tapControl("theme"));
  EXPECT_EQ(game->effectCount(kTap), 1);
  EXPECT_TRUE(game->inputEnabled());
  game->advance(0.25);
  ASSERT_EQ(game->popupCount<Theme_Selection>(), 1);
  EXPECT_EQ(game->popup<Theme_Selection>()->getLocalZOrder(), 1000000);
  EXPECT_FALSE(game->inputEnabled());  // the picker's own lock
  ASSERT_TRUE(game->waitForInput());
  // The key reaches the level select screen underneath, so it leaves for home instead of just
  // closing the picker.
  game->back();
  EXPECT_EQ(game->sceneName(), "MainScreen");
}

TEST_F(LevelScreenTest, HidesTheBanner) {
  open();
  // Cleared after open, so the count of two covers just the return home and the second visit here.
  ads.clearCalls();
  game->back();
  ASSERT_TRUE(game->waitForInput());
  toLevelScreen();
  EXPECT_EQ(adCalls("hide", "home"), 2);  // home screen, then level select
}

}  // namespace
