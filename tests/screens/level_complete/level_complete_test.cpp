#include "screens/level_complete/level_complete.h"

#include <algorithm>

#include "engine/core/director.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu_item.h"
#include "engine/nodes/sprite.h"
#include "engine/services/sqlite_store.h"
#include "screens/level_select/level_screen.h"
#include "screens/play/play_area.h"
#include "shell/globals.h"
#include "tests/screens/menus_fixture.h"

namespace {

class LevelCompleteTest : public MenusTest {
 protected:
  /// The popup raised over a running play screen as if level `won` had just been finished.
  void winLevel(int won, StoreSeed seed) {
    boot(seed);
    // Straight onto level 1's play screen: with the key missing no level could be tapped.
    SelectedLevel = 1;
    eng::Director::getInstance()->replaceScene(PlayArea::createScene());
    ASSERT_TRUE(waitForScreen("PlayArea"));
    SelectedLevel = won;
    popup = game->screen<ScreenLayer>()->addPopup<LevelComplete>();
    ASSERT_NE(popup, nullptr);
  }
  LevelComplete* popup = nullptr;
};

TEST_F(LevelCompleteTest, UnlockRuleRunsWhenThePopupIsBuilt) {
  struct Case {
    const char* what;
    std::optional<int> levelOpen;
    int won;
    int storedAfter;
  };
  const Case cases[] = {
      {"highest open level", 7, 7, 8},           {"a replayed level", 12, 7, 12},   {"key missing", std::nullopt, 7, 8},
      {"above the highest open level", 3, 7, 8}, {"the last level", 335, 335, 336},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreSeed seed;
    seed.levelOpen = c.levelOpen;
    winLevel(c.won, seed);
    EXPECT_EQ(popup->levelLabel()->getString(), "Level " + std::to_string(c.won) + " Completed");
    EXPECT_EQ(SelectedLevel, c.won + 1);
    // Read back through a fresh connection: the write is already durable.
    const auto reread = eng::openSqliteStore(game->platform().storePath()).store;
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->getInt(keys::LevelOpen), c.storedAfter);
    game.reset();
  }
}

TEST_F(LevelCompleteTest, BoxAndTitlePopInOverASqueezedContentLayer) {
  winLevel(4, {});
  EXPECT_EQ(popup->getLocalZOrder(), 1000000);
  EXPECT_FLOAT_EQ(popup->contentLayer()->getScaleX(), 1.2f);
  EXPECT_EQ(popup->contentLayer()->getScaleY(), static_cast<float>(1.2 * static_cast<double>(0.8f)));
  EXPECT_EQ(popup->backdrop()->getOpacity(), 230);
  EXPECT_EQ(popup->box()->getScaleX(), 0.f);
  EXPECT_EQ(popup->title()->getScaleY(), 0.f);
  game->advance(0.1);
  for (eng::Node* n : {static_cast<eng::Node*>(popup->box()), static_cast<eng::Node*>(popup->title())}) {
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 0.8f);
  }
  // Drawn in the order they were added: the panel goes under the header card, the label and Next.
  const auto& kids = popup->contentLayer()->getChildren();
  ASSERT_EQ(kids.size(), 6u);
  EXPECT_EQ(kids[1], popup->panel());
  EXPECT_EQ(kids[2], popup->box());
  EXPECT_EQ(kids[3], popup->title());
  EXPECT_EQ(kids[4], popup->levelLabel());
}

// The label and Next stand on the panel, inside its frame, and the header card overlaps its top edge.
TEST_F(LevelCompleteTest, PanelHoldsTheLabelAndNextUnderTheHeaderCard) {
  winLevel(335, {});  // the widest label
  game->advance(0.2);
  const eng::Rect panel = popup->panel()->getBoundingBox();
  const eng::Rect box = popup->box()->getBoundingBox();
  const eng::Rect label = popup->levelLabel()->getBoundingBox();
  const eng::Rect next = named("next")->getBoundingBox();
  EXPECT_FLOAT_EQ(popup->panel()->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(popup->panel()->getScaleY(), 0.8f);
  for (const eng::Rect& r : {label, next}) {
    EXPECT_GT(r.minX(), panel.minX() + 20);
    EXPECT_LT(r.maxX(), panel.maxX() - 20);
    EXPECT_GT(r.minY(), panel.minY() + 20);
    EXPECT_LT(r.maxY(), box.minY());
  }
  EXPECT_GT(panel.maxY(), box.minY());
  EXPECT_LT(panel.maxY(), box.maxY());
}

TEST_F(LevelCompleteTest, NextStartsTheNextLevelAndAsksForAnAdHalfASecondAfterTheTap) {
  StoreSeed seed;
  seed.levelOpen = 9;
  winLevel(9, seed);
  game->tapControl("next");
  EXPECT_EQ(game->sceneName(), "PlayArea") << "taps in the first second are lost";
  EXPECT_EQ(SelectedLevel, 10);
  ASSERT_TRUE(game->waitForInput());
  game->clearEffects();
  ads.clearCalls();

  ASSERT_TRUE(game->tapControl("next"));
  const double tapped = game->time() - 1.0 / 60;  // the tap was delivered at the start of that frame
  EXPECT_EQ(game->effectCount(kTap), 1);
  auto* next = dynamic_cast<eng::MenuItemImage*>(named("next"));
  ASSERT_NE(next, nullptr);
  float low = next->getScaleX();
  while (game->popup<LevelComplete>() == popup && game->time() < tapped + 1) {
    game->step();
    if (game->popup<LevelComplete>() == popup) low = std::min(low, next->getScaleX());
  }
  EXPECT_FLOAT_EQ(low, 1.9f);
  // No fade: a new play screen runs straight after the 0.2 s press.
  EXPECT_EQ(game->sceneName(), "PlayArea");
  EXPECT_EQ(game->popup<LevelComplete>(), nullptr);
  EXPECT_NEAR(game->time() - tapped, 0.2, 1.5 / 60);
  EXPECT_EQ(SelectedLevel, 10);
  EXPECT_EQ(adCalls("show", "gameover"), 0);
  while (game->time() < tapped + 0.5 - 1.5 / 60) game->step();
  EXPECT_EQ(adCalls("show", "gameover"), 0);
  game->advance(2.0 / 60);
  EXPECT_EQ(adCalls("show", "gameover"), 1);
  game->advance(1.0);
  EXPECT_EQ(adCalls("show", "gameover"), 1);
}

TEST_F(LevelCompleteTest, BackKeyLeavesForTheLevelSelectScreenKeepingTheUnlock) {
  StoreSeed seed;
  seed.levelOpen = 5;
  winLevel(5, seed);
  game->back();
  EXPECT_EQ(game->sceneName(), "PlayArea") << "keys in the first second are lost";
  ASSERT_NE(game->popup<LevelComplete>(), nullptr);
  ASSERT_TRUE(game->waitForInput());
  game->back();
  ASSERT_EQ(game->sceneName(), "LevelScreen");
  EXPECT_EQ(game->popup<LevelComplete>(), nullptr);
  EXPECT_EQ(game->screen<LevelScreen>()->openLimit(), 6);
  EXPECT_EQ(SelectedLevel, 6);
  EXPECT_EQ(imageOf("level:6"), "LS_Level_Open.png");
}

}  // namespace
