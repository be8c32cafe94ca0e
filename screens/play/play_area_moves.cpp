// Moving balls: a tap on a tube lifts its top ball; the next tap drops it there, sends it home when the
// colours differ, or, on a full tube, sends it home and lifts that tube's top ball instead. Every lift
// opens a history record and every drop completes it; a move that ends where it began leaves none.
#include "engine/core/action.h"
#include "engine/core/layer.h"
#include "engine/nodes/sprite.h"
#include "engine/services/audio_engine.h"
#include "engine/services/device.h"
#include "engine/services/services.h"
#include "puzzle/rules.h"
#include "screens/play/play_area.h"
#include "shell/globals.h"

namespace {
void playEffect(const char* name) { eng::services().audio().playEffect(name, false, 1.0f, 0.0f, 1.0f); }
}  // namespace

bool PlayArea::onTouchBegan(eng::Touch* touch, eng::Event*) {
  // Tubes are hit in the board layer's space, where their boxes live.
  recordTouch(touch, boardLayer_);
  for (int t = 1; t <= tubeCount; ++t) {
    if (!tubeSprite_[t]->getBoundingBox().containsPoint(touchPoint)) continue;
    if (isBallLifted_)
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

void PlayArea::settleBall(int ball, int tube, int slot) {
  // A ball still hopping or flying back from an undo is finished off at its slot first, so the lift starts
  // from where the ball belongs and no older action pulls it back down afterwards.
  eng::Sprite* sprite = ballSprite_[ball];
  if (sprite->getNumberOfRunningActions() == 0) return;
  sprite->stopAllActions();
  sprite->setPosition(slotPointOf(tube, slot));
}

void PlayArea::withdrawRecord() {
  historyFromTube_[historyTop_] = 0;
  historyFromSlot_[historyTop_] = 0;
  historyTop_ -= 1;
}

void PlayArea::FirstTouch(int tube) {
  if (tube < 1 || tube > tubeCount) return;
  int slot = 0;
  for (int s = kSlots; s >= 1; --s) {
    const int id = grid(tube, s);
    if (id != 0 && ballSprite_[id]->isVisible()) {
      slot = s;
      break;
    }
  }
  if (slot == 0) return;
  const int ball = grid(tube, slot);
  eng::Sprite* sprite = ballSprite_[ball];

  playEffect(kBallUpSound);
  lockInput(kLockAfterLift);
  settleBall(ball, tube, slot);
  liftedHome_ = sprite->getPosition();

  historyTop_ += 1;
  if (historyTop_ > kHistoryMax) historyTop_ = 1;
  historyFromTube_[historyTop_] = tube;
  historyFromSlot_[historyTop_] = slot;
  historyFromPosition_[historyTop_] = sprite->getPosition();

  isBallLifted_ = true;
  const float lift = SelectedPlayArea <= 10 ? kLiftHeight : kLiftHeightSmall;
  sprite->runAction(
      eng::MoveTo::create(kMoveTime, {sprite->getPosition().x, tubeSprite_[tube]->getPosition().y + lift}));

  liftedBall_ = ball;
  liftedTube_ = tube;
  liftedSlot_ = slot;
  grid(tube, slot) = 0;
}

void PlayArea::SecondTouch(int tube) {
  if (tube < 1 || tube > tubeCount || !isBallLifted_) return;
  int target = 0;
  for (int s = 1; s <= kSlots; ++s) {
    if (grid(tube, s) == 0) {
      target = s;
      break;
    }
  }
  eng::Sprite* sprite = ballSprite_[liftedBall_];
  sprite->stopAllActions();  // the lift may still be running; the new path starts from where it is

  const bool full = target == 0;
  const int ballsInTube = full ? kSlots : target - 1;
  const int topColour = ballsInTube == 0 ? 0 : colourOf(grid(tube, ballsInTube));
  const bool drop = rules::mayDrop(colourOf(liftedBall_), topColour, ballsInTube);

  if (drop) {
    playEffect(kBallDownSound);
    lockInput(kLockAfterDrop);
    isBallLifted_ = false;
    grid(tube, target) = liftedBall_;
    const eng::Vec2 over = tubeSprite_[tube]->getPosition() + eng::Vec2{0, kHoverHeight};
    sprite->runAction(eng::Sequence::create({eng::MoveTo::create(kMoveTime, over),
                                             eng::MoveTo::create(kMoveTime, slotPointOf(tube, target)),
                                             eng::JumpBy::create(kHopTime, {0, 0}, kHopHeight, 1)}));
    historyToTube_[historyTop_] = tube;
    historyToSlot_[historyTop_] = target;
    historyBall_[historyTop_] = liftedBall_;
    if (tube == liftedTube_ && target == liftedSlot_) withdrawRecord();
    afterBoardChange();
    TubeFillCheck(tube);
    return;
  }

  // Refused: by colour, or because the tube is full. The ball goes home and the record is withdrawn.
  lockInput(kLockAfterRefuse);
  isBallLifted_ = false;
  grid(liftedTube_, liftedSlot_) = liftedBall_;
  if (full)
    sprite->runAction(eng::MoveTo::create(kMoveTime, liftedHome_));
  else
    sprite->runAction(eng::Sequence::create(
        {eng::MoveTo::create(kMoveTime, liftedHome_), eng::JumpBy::create(kHopTime, {0, 0}, kHopHeight, 1)}));
  eng::services().device().vibrate(kVibrateTime);
  withdrawRecord();
  if (full) {
    // A full tube's top ball is what the player wanted: lift it once the first ball is on its way home.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(kFullSwitchDelay), eng::CallFunc::create([this, tube] { FirstTouch(tube); })}));
  }
}
