// Moving balls by taps: lift, drop, refuse, the full-tube switch, their sounds, vibrations and input locks,
// and the move history that records them. Level 3 starts with tubes (bottom to top, colours) 1: 2 3 2 2,
// 2: 1 3 1 1, 3: 3 2 1 3, and tubes 4 and 5 empty.
#include "engine/nodes/sprite.h"
#include "engine/services/device.h"
#include "tests/screens/play/play_fixture.h"

namespace {

using Moves = PlayFixture;

const std::string kUp = PlayArea::kBallUpSound;
const std::string kDown = PlayArea::kBallDownSound;

struct MoveCase {
  const char* name;
  std::vector<std::pair<int, int>> setup;  // moves made first, by taps
  int first, second;                       // the two taps under test
  std::vector<std::string> sounds;
  std::size_t vibrations;
  int lockFrames;  // frames (of 1/60 s) from the second tap until input is back
  bool liftedAfter;
  int historyTop;
  int firstBallEndsIn;  // tube holding the first lifted ball afterwards
};

TEST_F(Moves, SecondTapOutcomes) {
  const MoveCase cases[] = {
      {"drop into an empty tube", {}, 1, 4, {kUp, kDown}, 0, 6, false, 1, 4},
      {"drop on a ball of its colour", {{1, 4}}, 1, 4, {kUp, kDown}, 0, 6, false, 2, 4},
      {"drop back on its home slot", {}, 1, 1, {kUp, kDown}, 0, 6, false, 0, 1},
      {"lone ball back into its tube", {{1, 4}}, 4, 4, {kUp, kDown}, 0, 6, false, 1, 4},
      {"refused by colour", {{1, 4}}, 2, 4, {kUp}, 1, 5, false, 1, 2},
      {"refused by colour on its own tube", {}, 3, 3, {kUp}, 1, 5, false, 0, 3},
      {"full tube: home, then that tube's top ball", {}, 1, 2, {kUp, kUp}, 1, 7, true, 1, 1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlayArea* p = startLevel(3);
    for (auto [from, to] : c.setup) {
      tapTubeAndWait(from);
      tapTubeAndWait(to);
    }
    harness().clearEffects();
    const std::size_t vibrationsBefore = harness().vibrations();
    const int topBefore = p->getHistoryTop();

    tapTube(c.first);
    ASSERT_TRUE(p->isLifted());
    const int ball = p->getLiftedBall();
    EXPECT_EQ(p->getHistoryTop(), topBefore + 1);
    EXPECT_EQ(framesUntilInput(), 3);
    tapTube(c.second);
    EXPECT_EQ(framesUntilInput(), c.lockFrames);

    EXPECT_EQ(harness().effects(), c.sounds);
    EXPECT_EQ(harness().vibrations() - vibrationsBefore, c.vibrations);
    if (c.vibrations) {
      EXPECT_FLOAT_EQ(harness().platform().device().vibrations().back(), 0.1f);
    }
    EXPECT_EQ(p->isLifted(), c.liftedAfter);
    EXPECT_EQ(p->getHistoryTop(), c.historyTop);

    harness().advance(0.3);  // every animation has ended
    int slot = 0;
    for (int s = 1; s <= 4; ++s)
      if (p->tubeGridAt(c.firstBallEndsIn, s) == ball) slot = s;
    ASSERT_NE(slot, 0) << "ball " << ball << " is not in tube " << c.firstBallEndsIn;
    EXPECT_EQ(p->ballSpriteAt(ball)->getPosition(), p->slotPointOf(c.firstBallEndsIn, slot));
    if (c.liftedAfter) {
      // The full tube's top ball is now raised, with the open record of its lift.
      EXPECT_EQ(p->getLiftedTube(), c.second);
      EXPECT_EQ(p->getLiftedSlot(), 4);
      EXPECT_EQ(p->historyRecord(p->getHistoryTop()).fromTube, c.second);
      EXPECT_FLOAT_EQ(p->ballSpriteAt(p->getLiftedBall())->getPosition().y,
                      p->tubeSpriteAt(c.second)->getPosition().y + 180);
    }
  }
}

TEST_F(Moves, ALiftRecordsWhereTheBallCameFrom) {
  PlayArea* p = startLevel(3);
  const int ball = p->tubeGridAt(1, 4);
  const eng::Vec2 home = p->slotPointOf(1, 4);
  tapTube(1);
  EXPECT_EQ(p->getLiftedBall(), ball);
  EXPECT_EQ(p->tubeGridAt(1, 4), 0);
  EXPECT_EQ(p->getLiftedHome(), home);
  const PlayArea::HistoryRecord r = p->historyRecord(1);
  EXPECT_EQ(r.fromTube, 1);
  EXPECT_EQ(r.fromSlot, 4);
  EXPECT_EQ(r.fromPosition, home);
  EXPECT_EQ(r.ball, 0);  // written by the drop
  harness().step();
  harness().step();  // 0.05 s: the ball is up
  EXPECT_FLOAT_EQ(p->ballSpriteAt(ball)->getPosition().y, p->tubeSpriteAt(1)->getPosition().y + 180);

  tapTube(4);
  const PlayArea::HistoryRecord done = p->historyRecord(1);
  EXPECT_EQ(done.ball, ball);
  EXPECT_EQ(done.toTube, 4);
  EXPECT_EQ(done.toSlot, 1);
}

TEST_F(Moves, BigBoardsLiftLowerButHoverAsHigh) {
  PlayArea* p = startLevel(151);  // 11 tubes; 10 and 11 start empty
  const int ball = p->tubeGridAt(1, 4);
  tapTube(1);
  harness().advance(0.05);
  EXPECT_FLOAT_EQ(p->ballSpriteAt(ball)->getPosition().y, p->tubeSpriteAt(1)->getPosition().y + 130);
  harness().waitForInput();
  tapTube(10);
  harness().step();
  harness().step();  // 0.05 s into the drop: above the target tube
  EXPECT_EQ(p->ballSpriteAt(ball)->getPosition(), (p->tubeSpriteAt(10)->getPosition() + eng::Vec2{0, 180}));
  harness().advance(0.2);
  EXPECT_EQ(p->ballSpriteAt(ball)->getPosition(), p->slotPointOf(10, 1));
}

TEST_F(Moves, TapsThatChangeNothing) {
  PlayArea* p = startLevel(3);
  harness().clearEffects();
  tapTube(4);  // an empty tube with nothing lifted
  EXPECT_FALSE(p->isLifted());
  EXPECT_TRUE(harness().inputEnabled());
  EXPECT_EQ(p->getHistoryTop(), 0);
  EXPECT_TRUE(harness().effects().empty());

  tapTubeAndWait(1);
  // Between tubes 1 and 2: no tube is hit, the ball stays up.
  const eng::Rect a = *harness().controlRect("tube:1");
  const eng::Rect b = *harness().controlRect("tube:2");
  harness().clearEffects();
  harness().tap((a.maxX() + b.minX()) / 2, a.minY() + a.size.height / 2);
  EXPECT_TRUE(p->isLifted());
  EXPECT_TRUE(harness().effects().empty());
  EXPECT_EQ(p->getHistoryTop(), 1);
}

TEST_F(Moves, HistoryWrapsAfterItsLastRecord) {
  PlayArea* p = startLevel(3);
  // One ball bounced between the two empty tubes: every move is a real one and stays recorded.
  p->FirstTouch(1);
  p->SecondTouch(4);
  for (int n = 2; n <= PlayArea::kHistoryMax; ++n) {
    const int from = n % 2 == 0 ? 4 : 5;
    p->FirstTouch(from);
    p->SecondTouch(9 - from);
  }
  ASSERT_EQ(p->getHistoryTop(), 649);
  const int ball = p->getLiftedBall();
  const int at = p->tubeGridAt(4, 1) ? 4 : 5;
  EXPECT_EQ(p->historyRecord(649).toTube, at);

  p->FirstTouch(at);  // record 650 does not exist: the lift writes record 1
  EXPECT_EQ(p->getHistoryTop(), 1);
  EXPECT_EQ(p->historyRecord(1).fromTube, at);
  p->SecondTouch(at);  // dropped back home: withdrawn, nothing left to take back
  EXPECT_EQ(p->getHistoryTop(), 0);
  EXPECT_EQ(p->historyRecord(1).fromTube, 0);

  p->FirstTouch(at);
  p->SecondTouch(9 - at);
  ASSERT_EQ(p->getHistoryTop(), 1);
  p->CallUndo();
  EXPECT_EQ(p->getHistoryTop(), 0);
  EXPECT_EQ(p->tubeGridAt(at, 1), ball);
  p->CallUndo();  // the older records cannot be reached any more
  EXPECT_EQ(p->getUndoAllowance(), 2);
  EXPECT_EQ(p->tubeGridAt(at, 1), ball);
}

}  // namespace
