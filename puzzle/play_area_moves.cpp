// Moving balls: a tap on a tube lifts its top ball; the next tap drops it there, sends it home when the
// colours differ, or, on a full tube, sends it home and lifts that tube's top ball instead. Every lift
// opens a history record and every drop completes it; a move that ends where it began leaves none.
#include "app/globals.h"
#include "engine/core/action.h"
#include "engine/core/layer.h"
#include "engine/nodes/sprite.h"
#include "engine/services/audio_engine.h"
#include "engine/services/device.h"
#include "engine/services/services.h"
#include "puzzle/play_area.h"

namespace {
void playEffect(const char* name) { eng::services().audio().playEffect(name, false, 1.0f, 0.0f, 1.0f); }
}  // namespace

bool PlayArea::onTouchBegan(eng::Touch* touch, eng::Event*) {
  // Tubes are hit in the board layer's space, where their boxes live.
  recordTouch(touch, boardLayer);
  for (int t = 1; t <= tubeCount; ++t) {
    if (!tubeSprite[t]->getBoundingBox().containsPoint(touchPoint)) continue;
    if (isBallLifted)
      SecondTouch(t);
    else
      FirstTouch(t);
    break;
  }
  return true;
}

void PlayArea::lockInput(double seconds) {
  Touch_Disable();
  scheduleTouchEnable(seconds);
}

bool PlayArea::ballsMatch(int a, int b) const {
  // Balls match when they show the same image, which is the same as having the same colour number.
  return a != 0 && b != 0 && colourOf(a) == colourOf(b);
}

void PlayArea::settleBall(int ball, int tube, int slot) {
  // A ball still hopping or flying back from an undo is finished off at its slot first, so the lift starts
  // from where the ball belongs and no older action pulls it back down afterwards.
  eng::Sprite* sprite = ballSprite[ball];
  if (sprite->getNumberOfRunningActions() == 0) return;
  sprite->stopAllActions();
  sprite->setPosition(slotPointOf(tube, slot));
}

void PlayArea::withdrawRecord() {
  historyFromTube[historyTop] = 0;
  historyFromSlot[historyTop] = 0;
  historyTop -= 1;
}

void PlayArea::FirstTouch(int tube) {
  if (tube < 1 || tube > tubeCount) return;
  int slot = 0;
  for (int s = kSlots; s >= 1; --s) {
    const int id = grid(tube, s);
    if (id != 0 && ballSprite[id]->isVisible()) {
      slot = s;
      break;
    }
  }
  if (slot == 0) return;
  const int ball = grid(tube, slot);
  eng::Sprite* sprite = ballSprite[ball];

  playEffect(kBallUpSound);
  lockInput(kLockAfterLift);
  settleBall(ball, tube, slot);
  liftedHome = sprite->getPosition();

  historyTop += 1;
  if (historyTop > kHistoryMax) historyTop = 1;
  historyFromTube[historyTop] = tube;
  historyFromSlot[historyTop] = slot;
  historyFromPosition[historyTop] = sprite->getPosition();

  isBallLifted = true;
  const float lift = SelectedPlayArea <= 10 ? kLiftHeight : kLiftHeightSmall;
  sprite->runAction(eng::MoveTo::create(kMoveTime, {sprite->getPosition().x, tubeSprite[tube]->getPosition().y + lift}));

  liftedBall = ball;
  liftedTube = tube;
  liftedSlot = slot;
  grid(tube, slot) = 0;
}

void PlayArea::SecondTouch(int tube) {
  if (tube < 1 || tube > tubeCount || !isBallLifted) return;
  int target = 0;
  for (int s = 1; s <= kSlots; ++s) {
    if (grid(tube, s) == 0) {
      target = s;
      break;
    }
  }
  eng::Sprite* sprite = ballSprite[liftedBall];
  sprite->stopAllActions();  // the lift may still be running; the new path starts from where it is

  const bool full = target == 0;
  const bool drop = !full && (target == 1 || ballsMatch(liftedBall, grid(tube, target - 1)));

  if (drop) {
    playEffect(kBallDownSound);
    lockInput(kLockAfterDrop);
    isBallLifted = false;
    grid(tube, target) = liftedBall;
    const eng::Vec2 over = tubeSprite[tube]->getPosition() + eng::Vec2{0, kHoverHeight};
    sprite->runAction(eng::Sequence::create({eng::MoveTo::create(kMoveTime, over),
                                             eng::MoveTo::create(kMoveTime, slotPointOf(tube, target)),
                                             eng::JumpBy::create(kHopTime, {0, 0}, kHopHeight, 1)}));
    historyToTube[historyTop] = tube;
    historyToSlot[historyTop] = target;
    historyBall[historyTop] = liftedBall;
    if (tube == liftedTube && target == liftedSlot) withdrawRecord();
    TubeFillCheck(tube);
    return;
  }

  // Refused: by colour, or because the tube is full. The ball goes home and the record is withdrawn.
  lockInput(kLockAfterRefuse);
  isBallLifted = false;
  grid(liftedTube, liftedSlot) = liftedBall;
  if (full)
    sprite->runAction(eng::MoveTo::create(kMoveTime, liftedHome));
  else
    sprite->runAction(eng::Sequence::create(
        {eng::MoveTo::create(kMoveTime, liftedHome), eng::JumpBy::create(kHopTime, {0, 0}, kHopHeight, 1)}));
  eng::services().device().vibrate(kVibrateTime);
  withdrawRecord();
  if (full) {
    // A full tube's top ball is what the player wanted: lift it once the first ball is on its way home.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(kFullSwitchDelay), eng::CallFunc::create([this, tube] { FirstTouch(tube); })}));
  }
}
