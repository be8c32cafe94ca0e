// Undo: up to three moves taken back per play screen. A lifted ball is put home first (free of charge);
// then the newest completed move is reversed and its ball flies back to where it was lifted from.
#include <string>

#include "engine/core/action.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "screens/play/play_area.h"

void PlayArea::CallUndo() {
  if (undoAllowance_ < 1) return;
  if (isBallLifted_) {
    lockInput(kLockAfterRefuse);
    withdrawRecord();
    isBallLifted_ = false;
    grid(liftedTube_, liftedSlot_) = liftedBall_;
    eng::Sprite* sprite = ballSprite_[liftedBall_];
    sprite->stopAllActions();
    sprite->runAction(eng::MoveTo::create(kMoveTime, liftedHome_));
  }
  // A record the drop never completed holds no ball: skip it and look at the one before.
  while (historyTop_ >= 1 && historyBall_[historyTop_] == 0) historyTop_ -= 1;
  if (historyTop_ < 1) return;

  const int top = historyTop_;
  const int ball = historyBall_[top];
  undoAllowance_ -= 1;
  undoCountLabel_->setString(std::to_string(undoAllowance_));
  grid(historyToTube_[top], historyToSlot_[top]) = 0;
  grid(historyFromTube_[top], historyFromSlot_[top]) = ball;
  // Input stays on while the ball flies back, so the record is released now rather than when the move
  // ends: a lift inside those 0.2 s then takes this index afresh instead of having it pulled from under it.
  historyTop_ -= 1;
  eng::Sprite* sprite = ballSprite_[ball];
  sprite->stopAllActions();
  sprite->runAction(eng::MoveTo::create(kUndoMoveTime, historyFromPosition_[top]));
  afterBoardChange();
}
