// Undo: up to three moves taken back per play screen. A lifted ball is put home first (free of charge);
// then the newest completed move is reversed and its ball flies back to where it was lifted from.
#include <string>

#include "engine/core/action.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "puzzle/play_area.h"

void PlayArea::CallUndo() {
  if (undoAllowance < 1) return;
  if (isBallLifted) {
    lockInput(kLockAfterRefuse);
    withdrawRecord();
    isBallLifted = false;
    grid(liftedTube, liftedSlot) = liftedBall;
    eng::Sprite* sprite = ballSprite[liftedBall];
    sprite->stopAllActions();
    sprite->runAction(eng::MoveTo::create(kMoveTime, liftedHome));
  }
  // A record the drop never completed holds no ball: skip it and look at the one before.
  while (historyTop >= 1 && historyBall[historyTop] == 0) historyTop -= 1;
  if (historyTop < 1) return;

  const int top = historyTop;
  const int ball = historyBall[top];
  undoAllowance -= 1;
  undoCountLabel->setString(std::to_string(undoAllowance));
  grid(historyToTube[top], historyToSlot[top]) = 0;
  grid(historyFromTube[top], historyFromSlot[top]) = ball;
  // Input stays on while the ball flies back, so the record is released now rather than when the move
  // ends: a lift inside those 0.2 s then takes this index afresh instead of having it pulled from under it.
  historyTop -= 1;
  eng::Sprite* sprite = ballSprite[ball];
  sprite->stopAllActions();
  sprite->runAction(eng::MoveTo::create(kUndoMoveTime, historyFromPosition[top]));
}
