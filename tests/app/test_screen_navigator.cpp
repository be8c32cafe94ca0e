// Starting a level from outside the screens (the program's --level): the level asked for is the one
// played, on the board it is played on when a player reaches it.
#include <gtest/gtest.h>

#include "app/screen_navigator.h"
#include "automation/game_harness.h"
#include "engine/services/key_value_store.h"
#include "screens/play/play_area.h"
#include "shell/globals.h"
#include "shell/store_keys.h"

namespace {

TEST(ScreenNavigator, AStartedLevelIsPlayedOnItsBoardAndOneInNoBandOnTheBoardBeforeIt) {
  struct Case {
    int level, tubes, balls;
  };
  const Case cases[] = {{1, 2, 4},     {3, 5, 12},    {186, 12, 40},   {335, 15, 52},
                        {336, 15, 52}, {337, 15, 52}, {100000, 15, 52}};
  for (const Case& c : cases) {
    GameHarness game;
    ASSERT_EQ(SelectedPlayArea, 0);  // the home screen has played no board
    screen_navigator::startLevel(c.level);
    game.step();
    const PlayArea* play = game.screen<PlayArea>();
    ASSERT_NE(play, nullptr) << "level " << c.level;
    EXPECT_EQ(SelectedLevel, c.level);
    EXPECT_EQ(play->getLevel(), c.level);
    EXPECT_EQ(play->getTubeCount(), c.tubes) << "level " << c.level;
    EXPECT_EQ(play->getBallCount(), c.balls) << "level " << c.level;
    EXPECT_EQ(SelectedPlayArea, c.tubes) << "level " << c.level;
    EXPECT_EQ(game.platform().store().getInt(keys::LevelOpen), 1) << "started, not unlocked";
  }
}

}  // namespace
