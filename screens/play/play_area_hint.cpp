// The hint: on the H key (a gamepad's Y) the play screen looks for a move that lies on a shortest solution
// from the board as it stands and marks it over the board, an arrow up out of the tube to take the ball
// from and one down into the tube to drop it in, until the board changes. The search is the solver's
// shortest-path search taken a bounded number of states a frame, so a hard fifteen-tube board never holds
// a frame up. A board that can't be won any more says so, and what to do about it. The hint moves no
// ball, costs no undo and writes nothing to the store.
#include "engine/core/action.h"
#include "engine/core/keys.h"
#include "engine/core/layer.h"
#include "engine/nodes/sprite.h"
#include "screens/play/play_area.h"
#include "shell/notice_plate.h"

namespace {

constexpr const char* kHintKey = "HintSearch";
constexpr const char* kArrowImage = "Hint_Arrow.png";
constexpr std::uint32_t kForever = 4294967295u;
constexpr float kArrowOfTube = 0.75f;  // the arrow's scale against its tube's
constexpr float kBob = 6.f;            // board units the arrows bob by
constexpr double kBobHalf = 0.35;
constexpr double kNoticeFor = 3.5;

}  // namespace

bool PlayArea::onScreenKey(int keyCode) {
  if (keyCode != eng::kKeyH && keyCode != eng::kPadY) return false;
  requestHint();
  return true;
}

puzzle::SolverBoard PlayArea::solverBoard() const {
  puzzle::SolverBoard board;
  board.tubeCount = tubeCount;
  for (int t = 1; t <= tubeCount; ++t)
    for (int s = 1; s <= kSlots; ++s) {
      // A lifted ball is still in its tube as far as moves go: putting it back is no move.
      int ball = tubeGridAt(t, s);
      if (isBallLifted_ && t == liftedTube_ && s == liftedSlot_) ball = liftedBall_;
      board.tubes[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(s - 1)] =
          static_cast<std::uint8_t>(colourOf(ball));
    }
  return board;
}

void PlayArea::requestHint() {
  if (tubeCount == 0) return;
  const puzzle::SolverBoard board = solverBoard();
  // Asked again for the same board: the answer stands, or is on its way.
  if ((hint_ || hintSearch_) && board == hintBoard_) return;
  clearHint();
  hintBoard_ = board;
  hintSearch_ = std::make_unique<puzzle::ShortestSearch>(board);
  schedule([this](float) { stepHint(); }, 0, kHintKey);
  stepHint();
}

void PlayArea::stepHint() {
  if (!hintSearch_) return;
  using Status = puzzle::ShortestSearch::Status;
  const Status status = hintSearch_->advance(kHintStatesPerFrame);
  if (status == Status::Running) return;
  unschedule(kHintKey);
  const std::unique_ptr<puzzle::ShortestSearch> done = std::move(hintSearch_);
  if (status == Status::Solved && !done->moves().empty()) {
    hint_ = done->moves().front();
    markHint();
  } else if (status == Status::Unsolvable) {
    tellNoWayToWin();
  }
  // A won board needs no hint; a search past its budget (never seen on a board of the game) shows none.
}

void PlayArea::markHint() {
  const auto mark = [this](int tube, bool up) {
    eng::Sprite* tubeSprite = tubeSprite_[tube];
    eng::Sprite* arrow = eng::Sprite::create(kArrowImage);
    const float sx = tubeSprite->getScaleX() * kArrowOfTube;
    const float sy = tubeSprite->getScaleY() * kArrowOfTube;
    arrow->setScale(sx, up ? -sy : sy);
    // Just over the tube's mouth, its tip towards the ball's way: out of the one tube, into the other.
    const float top = tubeSprite->getPosition().y + tubeSprite->getContentSize().height * tubeSprite->getScaleY() / 2;
    arrow->setPosition(tubeSprite->getPosition().x, top + arrow->getContentSize().height * sy * 0.4f);
    arrow->runAction(eng::Repeat::create(
        eng::Sequence::create({eng::MoveBy::create(kBobHalf, {0, kBob}), eng::MoveBy::create(kBobHalf, {0, -kBob})}),
        kForever));
    boardLayer_->addChild(arrow);
    return arrow;
  };
  hintMarks_[0] = mark(hint_->from, true);
  hintMarks_[1] = mark(hint_->to, false);
}

void PlayArea::clearHint() {
  if (hintSearch_) unschedule(kHintKey);
  hintSearch_.reset();
  hint_.reset();
  for (eng::Sprite*& m : hintMarks_) {
    if (m) m->removeFromParent();
    m = nullptr;
  }
}

void PlayArea::afterBoardChange() {
  if ((hint_ || hintSearch_) && solverBoard() != hintBoard_) clearHint();
}

bool PlayArea::hasMoveToUndo() const {
  if (undoAllowance_ < 1) return false;
  // Records the drop never completed hold no ball; undo passes over them too.
  for (int i = historyTop_; i >= 1; --i)
    if (historyBall_[i] != 0) return true;
  return false;
}

void PlayArea::tellNoWayToWin() {
  // Undo is the way back while there is one; replay always is. Both buttons stay in sight above the plate.
  notice_plate::show(kHintNotice, kNoWayToWin, hasMoveToUndo() ? kTryUndo : kTryReplay, kNoticeFor,
                     notice_plate::kClearOfTheButtons);
}
