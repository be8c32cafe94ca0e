/*
 * Copies the running play screen's state into a plain BoardSnapshot. runningPlayArea finds the
 * screen and runningBoard reads it through its getters. Without a play screen the caller gets no
 * snapshot at all, which differs from a snapshot of an empty board.
 */
#include "app/board_snapshot.h"

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/label.h"
#include "screens/play/play_area.h"

namespace {

const PlayArea* runningPlayArea() {
  const eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
  if (!scene || scene->isTransition() || scene->getChildren().empty()) return nullptr;
  // The cast gives null when the scene's first child is another kind of screen.
  return dynamic_cast<const PlayArea*>(scene->getChildren().front());
}

}  // namespace

std::optional<BoardSnapshot> runningBoard() {
  const PlayArea* play = runningPlayArea();
  if (!play) return std::nullopt;
  BoardSnapshot b;
  b.level = play->getLevel();
  b.tubeCount = play->getTubeCount();
  b.ballCount = play->getBallCount();
  for (int t = 1; t <= play->getTubeCount(); ++t) {
    // Both references are used up before the next emplace_back, which may move the inner vectors.
    std::vector<int>& ids = b.tubes.emplace_back();
    std::vector<int>& cols = b.colours.emplace_back();
    for (int s = 1; s <= PlayArea::kSlots; ++s) {
      const int ball = play->tubeGridAt(t, s);
      // Skipping empty slots in both lists keeps them the same length, so one index means the same
      // ball in each.
      if (ball == 0) continue;
      ids.push_back(ball);
      cols.push_back(play->colourOf(ball));
    }
  }
  if (play->isLifted())
    b.lifted = BoardSnapshot::Lifted{play->getLiftedBall(), play->getLiftedTube(), play->getLiftedSlot()};
  b.historyTop = play->getHistoryTop();
  b.undoAllowance = play->getUndoAllowance();
  if (const eng::Label* label = play->getUndoCountLabel()) b.undoLabel = label->getString();
  for (int j = 1; j <= PlayArea::kSlots * play->getTubeCount(); ++j) b.dealOrder.push_back(play->dealOrderAt(j));
  if (const auto hint = play->getHint()) b.hint = BoardSnapshot::Move{hint->from, hint->to};
  return b;
}
