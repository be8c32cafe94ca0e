// Tube and level completion: the completed tube's sound and burst, the level complete popup one second after
// the winning drop (and only one), and whole levels played to the popup by taps alone.
#include "engine/nodes/particle_system.h"
#include "puzzle/solver.h"
#include "screens/exit_popup/exit_popup.h"
#include "screens/level_complete/level_complete.h"
#include "shell/store_keys.h"
#include "tests/screens/play/play_fixture.h"

namespace {

using Completion = PlayFixture;

const std::string kFull = PlayArea::kTubeFullSound;

TEST_F(Completion, AFullTubeOfOneColourSoundsAndBursts) {
  PlayArea* p = startLevel(1);  // three balls in tube 1, the fourth in tube 2
  harness().clearEffects();
  tapTubeAndWait(2);
  tapTube(1);
  EXPECT_EQ(harness().effectCount(kFull), 1);
  EXPECT_TRUE(p->tubeBurstAt(1)->isActive());
  EXPECT_FALSE(p->tubeBurstAt(2)->isActive());
  harness().advance(0.1);
  EXPECT_GT(p->tubeBurstAt(1)->particleCount(), 0u);
}

TEST_F(Completion, TubesThatAreNotCompleteStayQuiet) {
  struct Case {
    const char* name;
    int level, tube;
  };
  const Case cases[] = {
      {"four balls of three colours", 3, 1},  // lifted and dropped back on its home slot
      {"three balls of one colour", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayArea* p = startLevel(c.level);
    harness().clearEffects();
    tapTubeAndWait(c.tube);
    tapTubeAndWait(c.tube);
    EXPECT_EQ(harness().effects(), (std::vector<std::string>{PlayArea::kBallUpSound, PlayArea::kBallDownSound}));
    EXPECT_FALSE(p->tubeBurstAt(c.tube)->isActive());
    harness().advance(1.2);
    EXPECT_EQ(harness().popupCount<LevelComplete>(), 0);
  }
}

TEST_F(Completion, ThePopupComesOneSecondAfterTheWinningDropAndOnlyOnce) {
  startLevel(1);
  tapTubeAndWait(2);
  tapTube(1);
  harness().advance(0.9);
  EXPECT_EQ(harness().popupCount<LevelComplete>(), 0);
  harness().advance(0.1);
  EXPECT_EQ(harness().popupCount<LevelComplete>(), 1);
  harness().advance(2.0);
  EXPECT_EQ(harness().popupCount<LevelComplete>(), 1);
}

TEST_F(Completion, LiftingFromACompleteTubeAndDroppingBackCountsAgain) {
  PlayArea* p = startLevel(1);
  tapTubeAndWait(2);
  tapTubeAndWait(1);  // won: the popup is due in 1.0 s
  harness().advance(0.3);
  harness().clearEffects();
  tapTubeAndWait(1);
  tapTube(1);  // back into the complete tube: sound and burst again, and the wait starts over
  EXPECT_EQ(harness().effectCount(kFull), 1);
  EXPECT_TRUE(p->tubeBurstAt(1)->isActive());
  harness().advance(0.9);
  EXPECT_EQ(harness().popupCount<LevelComplete>(), 0);
  harness().advance(0.15);
  EXPECT_EQ(harness().popupCount<LevelComplete>(), 1);
  harness().advance(1.5);
  EXPECT_EQ(harness().popupCount<LevelComplete>(), 1);
}

// In the second between the winning drop and the popup the board is still the player's: the popup comes
// only for a board that is still won when the second ends, and it is the only popup then.
TEST_F(Completion, NoPopupAndNoUnlockWhenTheWinIsTakenBackBeforeThePopup) {
  enum class TakeBack { Undo, LiftAndHold };
  struct Case {
    const char* name;
    TakeBack how;
  };
  const Case cases[] = {{"undo", TakeBack::Undo}, {"a ball lifted off the full tube and held", TakeBack::LiftAndHold}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startLevel(1);
    const int openBefore = storeGetInt(keys::LevelOpen);
    tapTubeAndWait(2);
    tapTubeAndWait(1);  // won: the popup is due in 1.0 s
    harness().advance(0.2);
    if (c.how == TakeBack::Undo)
      ASSERT_TRUE(harness().tapControl("undo"));
    else
      tapTubeAndWait(1);
    harness().advance(1.5);
    EXPECT_EQ(harness().popupCount<LevelComplete>(), 0);
    EXPECT_EQ(SelectedLevel, 1);
    EXPECT_EQ(storeGetInt(keys::LevelOpen), openBefore);
    // Won again, the popup comes as before.
    if (c.how == TakeBack::Undo) tapTubeAndWait(2);
    tapTubeAndWait(1);
    harness().advance(1.05);
    EXPECT_EQ(harness().popupCount<LevelComplete>(), 1);
  }
}

TEST_F(Completion, TheLevelCompletePopupClosesAnExitPopupOpenedInThatSecond) {
  startLevel(1);
  tapTubeAndWait(2);
  tapTubeAndWait(1);
  ASSERT_TRUE(harness().tapControl("back"));
  harness().advance(0.3);
  ASSERT_EQ(harness().popupCount<Exit_Popup>(), 1);
  harness().advance(1.0);
  EXPECT_EQ(harness().popupCount<LevelComplete>(), 1);
  EXPECT_EQ(harness().popupCount<Exit_Popup>(), 0);
}

class WholeLevel : public PlayFixture, public ::testing::WithParamInterface<int> {};

TEST_P(WholeLevel, PlayedByTapsToThePopup) {
  PlayArea* p = startLevel(GetParam());
  const puzzle::SolverBoard board = puzzle::boardFromDealOrder(dealOrder(), p->getTubeCount());
  const auto moves = puzzle::solve(board);
  ASSERT_TRUE(moves.has_value());
  for (const puzzle::SolverMove& m : *moves) {
    tapTubeAndWait(m.from);
    tapTubeAndWait(m.to);
    ASSERT_FALSE(p->isLifted()) << m.from << " -> " << m.to;
  }
  EXPECT_EQ(p->getHistoryTop(), static_cast<int>(moves->size()));
  harness().advance(1.0);
  EXPECT_EQ(harness().popupCount<LevelComplete>(), 1);
  EXPECT_GE(harness().effectCount(kFull), p->getBallCount() / 4);
}

INSTANTIATE_TEST_SUITE_P(Levels, WholeLevel, ::testing::Values(2, 3, 13, 291));

}  // namespace
