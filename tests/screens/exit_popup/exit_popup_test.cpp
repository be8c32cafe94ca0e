/*
 * Drives the exit popup over the play screen of level 1 in simulated game time, from its opening
 * to either answer. play() has to run before openPopup(), which leaves the new popup in the popup
 * member. A test then either looks at the first second, when taps are dropped, or calls
 * waitForInput before it taps. The tests cover the opening animation, a return to an unchanged
 * board with No, and the fade to level select with Yes.
 */
#include "screens/exit_popup/exit_popup.h"

#include <algorithm>
#include <vector>

#include "engine/nodes/label.h"
#include "engine/nodes/menu_item.h"
#include "engine/nodes/sprite.h"
#include "screens/play/play_area.h"
#include "shell/globals.h"
#include "tests/screens/menus_fixture.h"

namespace {

class ExitPopupTest : public MenusTest {
 protected:
  /// Level 1's play screen, input on.
  void play() {
    boot();
    toLevelScreen();
    ASSERT_TRUE(game->tapControl("level:1"));
    ASSERT_TRUE(waitForScreen("PlayArea"));
    ASSERT_TRUE(game->waitForInput());
    game->advance(1.2);  // past the play screen's own KeyBackOn at 2 s, which would mask ours
  }
  /// The play screen's back button, up to the moment the popup is added.
  void openPopup() {
    ASSERT_TRUE(game->tapControl("back"));
    // Steps frame by frame and stops on the first frame that has the popup, so tests can take the
    // current time as its opening. The limit of one second turns a popup that fails to appear into
    // a failed assertion instead of an endless loop.
    const double end = game->time() + 1;
    while (!game->popup<Exit_Popup>() && game->time() < end) game->step();
    popup = game->popup<Exit_Popup>();
    ASSERT_NE(popup, nullptr);
  }
  PlayArea* playScreen() const { return game->screen<PlayArea>(); }
  /// Every tube slot's ball and every ball sprite's place.
  std::vector<float> boardPicture() const {
    // Puts slot contents and sprite coordinates into one list, so a single comparison notices a
    // changed ball as well as a moved one.
    std::vector<float> out;
    const PlayArea* p = playScreen();
    for (int t = 1; t <= p->getTubeCount(); ++t)
      for (int s = 1; s <= PlayArea::kSlots; ++s) out.push_back(static_cast<float>(p->tubeGridAt(t, s)));
    for (int j = 1; j <= p->getBallCount(); ++j) {
      out.push_back(p->ballSpriteAt(j)->getPosition().x);
      out.push_back(p->ballSpriteAt(j)->getPosition().y);
    }
    return out;
  }

  // Null until openPopup() has found the popup.
  Exit_Popup* popup = nullptr;
};

TEST_F(ExitPopupTest, LockedForASecondWithTheButtonsAtScaleZeroForThreeTenths) {
  play();
  openPopup();
  EXPECT_EQ(popup->getLocalZOrder(), 1000000);
  EXPECT_EQ(popup->question()->getString(), "Do you want to exit the Game?");
  EXPECT_EQ(popup->question()->getDimensions(), (eng::Size{360, 160}));
  EXPECT_EQ(popup->question()->getColor(), (eng::Color3B{0, 0, 0}));
  EXPECT_FLOAT_EQ(popup->contentLayer()->getScaleY(), 0.8f);
  EXPECT_FLOAT_EQ(popup->contentLayer()->getScaleX(), 1.0f);

  const double opened = game->time();
  // The small tolerance absorbs rounding in the summed frame times, so no extra pass checks for
  // scale zero at 0.3 s itself, when the buttons may start to grow.
  while (game->time() < opened + 0.3 - 1e-9) {
    EXPECT_EQ(popup->yesButton()->getScaleX(), 0.f);
    EXPECT_EQ(popup->noButton()->getScaleY(), 0.f);
    game->step();
  }
  game->advance(0.2);
  EXPECT_FLOAT_EQ(popup->yesButton()->getScaleX(), 1.f);
  EXPECT_FLOAT_EQ(popup->noButton()->getScaleY(), 1.f);

  // Still inside the first second: the tap is dropped.
  game->clearEffects();
  // About 0.5 s after opening. tapControl still succeeds on a locked button, so the proof lies in
  // the popup remaining at 0.8 s and in the missing tap effect.
  ASSERT_TRUE(game->tapControl("no"));
  game->advance(0.3);
  EXPECT_EQ(game->popup<Exit_Popup>(), popup);
  EXPECT_EQ(game->effectCount(kTap), 0);
}

TEST_F(ExitPopupTest, NoReturnsToTheBoardAsItWasWithTheBackKeyWorking) {
  play();
  // Lift a ball from whichever tube has one.
  for (int t = 1; t <= playScreen()->getTubeCount() && !playScreen()->isLifted(); ++t) {
    ASSERT_TRUE(game->tapControl("tube:" + std::to_string(t)));
    game->advance(0.5);
  }
  ASSERT_TRUE(playScreen()->isLifted());
  const int lifted = playScreen()->getLiftedBall();
  const std::vector<float> before = boardPicture();

  openPopup();
  ASSERT_TRUE(game->waitForInput());
  EXPECT_FALSE(playScreen()->isKeypadEnabled());
  game->back();  // over the play screen only the popup hears it
  EXPECT_EQ(game->sceneName(), "PlayArea");
  // The back key closes nothing here: it only switches off the popup's own key handling, and the
  // buttons still answer.
  EXPECT_FALSE(popup->isKeypadEnabled());

  game->clearEffects();
  ASSERT_TRUE(game->tapControl("no"));
  EXPECT_EQ(game->effectCount(kTap), 1);
  float low = popup->noButton()->getScaleX();
  const double end = game->time() + 1;
  // Asks the game whether the popup still exists before using the saved pointer, since any step
  // may remove it. The smallest scale seen shows the button's press animation.
  while (game->popup<Exit_Popup>() && game->time() < end) {
    low = std::min(low, popup->noButton()->getScaleX());
    game->step();
  }
  EXPECT_FLOAT_EQ(low, 0.9f);
  EXPECT_EQ(game->popup<Exit_Popup>(), nullptr);
  EXPECT_TRUE(playScreen()->isLifted());
  EXPECT_EQ(playScreen()->getLiftedBall(), lifted);
  EXPECT_EQ(boardPicture(), before);

  EXPECT_TRUE(playScreen()->isKeypadEnabled());
  game->back();
  EXPECT_EQ(game->sceneName(), "LevelScreen");
}

TEST_F(ExitPopupTest, YesFadesToTheLevelSelectScreenStoringNothing) {
  play();
  // Taken before the popup opens, so a write during opening, answering or leaving would show up in
  // the final comparison.
  const auto stored = game->platform().store().entries();
  openPopup();
  ASSERT_TRUE(game->waitForInput());
  ASSERT_TRUE(game->tapControl("yes"));
  // The scene change does not start at once: 0.15 s after the tap the play screen is still
  // current, and by 0.25 s the transition has taken over.
  game->advance(0.15);
  EXPECT_EQ(game->sceneName(), "PlayArea");
  game->advance(0.1);
  EXPECT_EQ(game->sceneName(), "transition");
  ASSERT_TRUE(game->waitForScene());
  EXPECT_EQ(game->sceneName(), "LevelScreen");
  EXPECT_EQ(game->platform().store().entries(), stored);
}

}  // namespace
