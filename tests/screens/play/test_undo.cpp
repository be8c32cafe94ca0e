// Undo through the undo button: three per screen, the count label, a lifted ball put home first, records
// that were withdrawn skipped, and taps made while a ball is still flying back. Level 3 starts with tubes
// (colours, bottom to top) 1: 2 3 2 2, 2: 1 3 1 1, 3: 3 2 1 3, and tubes 4 and 5 empty.
#include <array>

#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "tests/screens/play/play_fixture.h"

namespace {

class Undo : public PlayFixture {
 protected:
  using Board = std::array<std::array<int, 4>, 6>;

  Board board() {
    Board b{};
    for (int t = 1; t <= 5; ++t)
      for (int s = 1; s <= 4; ++s) b[t][s - 1] = play()->tubeGridAt(t, s);
    return b;
  }

  void move(int from, int to) {
    tapTubeAndWait(from);
    tapTubeAndWait(to);
  }

  /// Taps the undo button and lets its press animation (0.2 s) end; the ball's flight back is still on.
  void tapUndo() {
    ASSERT_TRUE(harness().tapControl("undo"));
    harness().advance(0.2);
  }

  std::string label() { return play()->getUndoCountLabel()->getString(); }

  /// Every ball sprite stands on the slot of its grid entry.
  void expectSpritesSettled() {
    PlayArea* p = play();
    for (int t = 1; t <= p->getTubeCount(); ++t)
      for (int s = 1; s <= 4; ++s)
        if (int b = p->tubeGridAt(t, s)) {
          EXPECT_EQ(p->ballSpriteAt(b)->getPosition(), p->slotPointOf(t, s)) << "tube " << t << " slot " << s;
        }
  }
};

TEST_F(Undo, ThreeMovesBackThenNothing) {
  PlayArea* p = startLevel(3);
  EXPECT_EQ(label(), "3");
  std::vector<Board> before;
  for (auto [from, to] : {std::pair{1, 4}, {1, 4}, {2, 5}, {2, 5}}) {
    before.push_back(board());
    move(from, to);
  }
  ASSERT_EQ(p->getHistoryTop(), 4);
  for (int n = 1; n <= 3; ++n) {
    tapUndo();
    EXPECT_EQ(label(), std::to_string(3 - n));
    EXPECT_EQ(board(), before[4 - n]) << "undo " << n;
    EXPECT_EQ(p->getHistoryTop(), 4 - n);
  }
  harness().advance(0.25);
  expectSpritesSettled();

  harness().clearEffects();
  tapUndo();
  harness().advance(0.25);
  EXPECT_EQ(harness().effects(), std::vector<std::string>{"tap button.mp3"});
  EXPECT_EQ(label(), "0");
  EXPECT_EQ(board(), before[1]);
  EXPECT_EQ(p->getHistoryTop(), 1);
}

TEST_F(Undo, ALiftedBallGoesHomeFirst) {
  PlayArea* p = startLevel(3);
  const Board start = board();
  move(1, 4);
  tapTubeAndWait(2);
  const int lifted = p->getLiftedBall();
  tapUndo();
  EXPECT_FALSE(p->isLifted());
  EXPECT_FALSE(harness().inputEnabled());  // the put-home locks input for 0.07 s
  EXPECT_EQ(board(), start);               // and the move before it is taken back as well
  EXPECT_EQ(label(), "2");
  EXPECT_EQ(p->getHistoryTop(), 0);
  harness().advance(0.25);
  EXPECT_EQ(p->ballSpriteAt(lifted)->getPosition(), p->slotPointOf(2, 4));
  expectSpritesSettled();
  EXPECT_TRUE(harness().inputEnabled());
}

TEST_F(Undo, ALiftedBallWithNothingToTakeBackCostsNothing) {
  PlayArea* p = startLevel(3);
  const Board start = board();
  tapTubeAndWait(3);
  tapUndo();
  EXPECT_FALSE(p->isLifted());
  EXPECT_EQ(board(), start);
  EXPECT_EQ(label(), "3");
  EXPECT_EQ(p->getUndoAllowance(), 3);
  EXPECT_EQ(p->getHistoryTop(), 0);
}

TEST_F(Undo, WithNoUndosLeftALiftedBallStaysUp) {
  PlayArea* p = startLevel(3);
  for (auto [from, to] : {std::pair{1, 4}, {1, 4}, {2, 5}}) move(from, to);
  for (int n = 0; n < 3; ++n) tapUndo();
  harness().advance(0.25);
  ASSERT_EQ(label(), "0");
  tapTubeAndWait(1);
  const int lifted = p->getLiftedBall();
  tapUndo();
  harness().advance(0.1);
  EXPECT_TRUE(p->isLifted());
  EXPECT_EQ(p->getLiftedBall(), lifted);
  EXPECT_FLOAT_EQ(p->ballSpriteAt(lifted)->getPosition().y, p->tubeSpriteAt(1)->getPosition().y + 180);
}

TEST_F(Undo, WithdrawnMovesAreSkipped) {
  PlayArea* p = startLevel(3);
  const Board start = board();
  move(1, 4);
  move(1, 1);  // back onto its home slot
  move(2, 4);  // refused by colour
  tapTubeAndWait(3);
  tapTubeAndWait(2);  // refused, full: tube 2's top ball is lifted instead
  ASSERT_TRUE(p->isLifted());
  EXPECT_EQ(p->getHistoryTop(), 2);  // m1 and the open lift
  tapUndo();
  EXPECT_EQ(board(), start);
  EXPECT_EQ(label(), "2");
  EXPECT_EQ(p->getHistoryTop(), 0);
}

TEST_F(Undo, TapsWhileABallFliesBackKeepTheHistoryStraight) {
  PlayArea* p = startLevel(3);
  const Board start = board();
  move(1, 4);
  move(2, 5);
  const int flying = p->tubeGridAt(5, 1);
  tapUndo();  // m2 is taken back: its ball flies to tube 2 for 0.2 s while input stays on
  ASSERT_TRUE(harness().inputEnabled());
  ASSERT_EQ(p->getHistoryTop(), 1);

  // Inside that window: a new move into the tube just emptied, and a lift of the flying ball itself.
  tapTubeAndWait(3);
  tapTubeAndWait(5);
  EXPECT_EQ(p->getHistoryTop(), 2);
  const PlayArea::HistoryRecord fresh = p->historyRecord(2);
  EXPECT_EQ(fresh.fromTube, 3);
  EXPECT_EQ(fresh.toTube, 5);
  tapTubeAndWait(2);
  EXPECT_EQ(p->getLiftedBall(), flying);
  EXPECT_EQ(p->getLiftedHome(), p->slotPointOf(2, 4));
  tapTubeAndWait(2);
  EXPECT_EQ(p->getHistoryTop(), 2);

  harness().advance(0.3);
  expectSpritesSettled();
  EXPECT_EQ(p->getHistoryTop(), 2);
  // Each record is taken back once, newest first, and the board comes back to its start.
  tapUndo();
  tapUndo();
  EXPECT_EQ(board(), start);
  EXPECT_EQ(p->getHistoryTop(), 0);
  harness().advance(0.25);
  expectSpritesSettled();
}

}  // namespace
