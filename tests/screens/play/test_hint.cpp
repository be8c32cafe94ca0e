// The hint (the H key, a gamepad's Y): always the first move of some shortest solution from the board as it
// stands, checked against the solver by the length of what is left after it; it moves no ball, costs no
// undo and writes nothing; it goes when the board changes; a board that can't be won says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/keys.h"
#include "engine/core/scene.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/services/key_value_store.h"
#include "puzzle/level_table.h"
#include "puzzle/solver.h"
#include "screens/level_complete/level_complete.h"
#include "tests/screens/play/play_fixture.h"
#include "tests/support/notice_text.h"

namespace {

using puzzle::SolverBoard;
using puzzle::SolverMove;

class Hint : public PlayFixture {
 protected:
  /// Asks for the hint and runs frames until it has been looked for (at most two seconds).
  void askForHint(int button = eng::kKeyH) {
    if (eng::isPadButton(button))
      harness().pad(button);
    else
      harness().key(button);
    for (int frame = 0; frame < 120 && play()->isSeekingHint(); ++frame) harness().step();
    ASSERT_FALSE(play()->isSeekingHint());
  }

  /// Plays a move by two taps on the tubes.
  void playMove(SolverMove m) {
    tapTubeAndWait(m.from);
    tapTubeAndWait(m.to);
  }

  static std::vector<SolverMove> legalMoves(const SolverBoard& b) {
    std::vector<SolverMove> out;
    for (int from = 1; from <= b.tubeCount; ++from)
      for (int to = 1; to <= b.tubeCount; ++to)
        if (puzzle::isLegalMove(b, {from, to})) out.push_back({from, to});
    return out;
  }

  /// The lines of the hint's notice, joined by " / "; empty when none is up.
  static std::string notice() { return testsupport::noticeText(PlayArea::kHintNotice); }

  /// The arrows marking a hint on the board.
  int marks() const {
    int n = 0;
    for (eng::Node* c : harness_->screen<PlayArea>()->getBoardLayer()->getChildren())
      if (auto* s = dynamic_cast<eng::Sprite*>(c); s && s->texture()->source == "Hint_Arrow.png") ++n;
    return n;
  }

  /// Checks the hint on the board as it stands now against the solver.
  void expectOnAShortestPath(const std::string& where) {
    const SolverBoard board = play()->solverBoard();
    const auto shortest = puzzle::solveShort(board, 1.0);
    const auto hint = play()->getHint();
    if (!shortest) {
      EXPECT_FALSE(hint.has_value()) << where;
      EXPECT_EQ(notice().rfind(PlayArea::kNoWayToWin, 0), 0u) << where;
      return;
    }
    if (shortest->empty()) {
      EXPECT_FALSE(hint.has_value()) << where << ": a won board needs none";
      return;
    }
    ASSERT_TRUE(hint.has_value()) << where;
    SolverBoard after = board;
    ASSERT_TRUE(puzzle::applyMove(after, *hint)) << where << ": " << hint->from << " -> " << hint->to;
    const auto rest = puzzle::solveShort(after, 1.0);
    ASSERT_TRUE(rest.has_value()) << where;
    EXPECT_EQ(rest->size() + 1, shortest->size()) << where << ": " << hint->from << " -> " << hint->to;
    EXPECT_EQ(marks(), 2) << where;
  }
};

// Boards of every size, the hardest fifteen-tube ones among them (231 is the table's slowest to solve, 334
// and 335 fifteen tubes, 336 a random deal of thirteen colours), from their start and after a few moves
// (some of which may lose the board, which the hint must then say).
TEST_F(Hint, IsAlwaysTheFirstMoveOfAShortestSolution) {
  std::mt19937 rng(2024);
  for (int level : {1, 2, 3, 12, 60, 100, 140, 186, 231, 300, 334, 335, 336}) {
    startLevel(level);
    for (int round = 0; round < 4; ++round) {
      const std::string where = "level " + std::to_string(level) + ", after " + std::to_string(round) + " moves";
      askForHint(round % 2 == 0 ? eng::kKeyH : eng::kPadY);
      expectOnAShortestPath(where);
      const auto moves = legalMoves(play()->solverBoard());
      if (moves.empty() || puzzle::isWon(play()->solverBoard())) break;
      playMove(moves[rng() % moves.size()]);
      if (harness().popup<LevelComplete>()) break;
    }
  }
}

TEST_F(Hint, MovesNoBallCostsNoUndoWritesNothingAndCountsALiftedBallAtHome) {
  PlayArea* p = startLevel(334);
  tapTubeAndWait(3);  // a ball lifted
  ASSERT_TRUE(p->isLifted());
  std::vector<eng::Vec2> positions;
  for (int j = 1; j <= p->getBallCount(); ++j) positions.push_back(p->ballSpriteAt(j)->getPosition());
  const auto grid = [p] {
    std::vector<int> g;
    for (int t = 1; t <= p->getTubeCount(); ++t)
      for (int s = 1; s <= PlayArea::kSlots; ++s) g.push_back(p->tubeGridAt(t, s));
    return g;
  };
  const std::vector<int> before = grid();
  const auto storeBefore = harness().platform().store().entries();
  const int top = p->getHistoryTop();

  askForHint();
  ASSERT_TRUE(p->getHint().has_value());
  for (int j = 1; j <= p->getBallCount(); ++j)
    EXPECT_EQ(p->ballSpriteAt(j)->getPosition(), positions[static_cast<std::size_t>(j - 1)]) << "ball " << j;
  EXPECT_EQ(grid(), before);
  EXPECT_TRUE(p->isLifted());
  EXPECT_EQ(p->getHistoryTop(), top);
  EXPECT_EQ(p->getUndoAllowance(), PlayArea::kUndoAllowance);
  EXPECT_EQ(p->getUndoCountLabel()->getString(), "3");
  const auto storeAfter = harness().platform().store().entries();
  ASSERT_EQ(storeAfter.size(), storeBefore.size());
  for (std::size_t i = 0; i < storeAfter.size(); ++i) {
    EXPECT_EQ(storeAfter[i].key, storeBefore[i].key);
    EXPECT_EQ(storeAfter[i].value, storeBefore[i].value) << storeAfter[i].key;
  }

  // The lifted ball counts as home: the hint is the one for the board with nothing lifted.
  const auto lifted = p->getHint();
  tapTubeAndWait(3);  // put back
  ASSERT_FALSE(p->isLifted());
  EXPECT_EQ(p->getHint(), lifted) << "putting a ball back is no move: the hint stands";
  expectOnAShortestPath("the lifted ball put back");
}

TEST_F(Hint, StaysThroughARefusalAndGoesWithTheNextMoveOrUndo) {
  PlayArea* p = startLevel(3);  // 2322 / 1311 / 3213 / - / -
  playMove({1, 4});             // 232 / 1311 / 3213 / 2 / -
  askForHint();
  ASSERT_TRUE(p->getHint().has_value());
  // Tube 2's top (1) onto tube 1's (2): refused by colour, the board is as it was.
  tapTubeAndWait(2);
  tapTubeAndWait(1);
  ASSERT_FALSE(p->isLifted());
  ASSERT_EQ(colours(1), (std::vector<int>{2, 3, 2}));
  EXPECT_TRUE(p->getHint().has_value());
  EXPECT_EQ(marks(), 2);
  playMove(*p->getHint());
  EXPECT_FALSE(p->getHint().has_value());
  EXPECT_EQ(marks(), 0);
  askForHint();
  ASSERT_TRUE(p->getHint().has_value());
  ASSERT_TRUE(harness().tapControl("undo"));
  harness().advance(0.3);
  EXPECT_FALSE(p->getHint().has_value()) << "the undo changed the board";
  EXPECT_EQ(marks(), 0);
}

// A board lost by its moves: the shortest way there from the start, found by a breadth-first search
// over the moves, then played by taps.
std::vector<SolverMove> pathToALostBoard(const SolverBoard& start) {
  struct Step {
    SolverBoard board;
    std::vector<SolverMove> path;
  };
  std::deque<Step> open{{start, {}}};
  std::vector<SolverBoard> seen{start};
  while (!open.empty()) {
    Step s = open.front();
    open.pop_front();
    if (puzzle::checkFeasible(s.board, 1'000'000) == puzzle::Feasibility::Unsolvable) return s.path;
    for (int from = 1; from <= s.board.tubeCount; ++from)
      for (int to = 1; to <= s.board.tubeCount; ++to) {
        SolverBoard next = s.board;
        if (!puzzle::applyMove(next, {from, to}) || std::find(seen.begin(), seen.end(), next) != seen.end()) continue;
        seen.push_back(next);
        Step n{next, s.path};
        n.path.push_back({from, to});
        open.push_back(n);
      }
  }
  return {};
}

TEST_F(Hint, ABoardThatCannotBeWonSaysSoAndSuggestsUndoOrReplay) {
  struct Case {
    const char* what;
    int undosFirst;  // moves made and taken back before, each costing an undo
    const char* suggestion;
  };
  const Case cases[] = {
      {"undos left", 0, PlayArea::kTryUndo},
      {"no undo left", 3, PlayArea::kTryReplay},
  };
  for (const Case& c : cases) {
    PlayArea* p = startLevel(10);  // seven tubes, lost in two moves
    const std::vector<SolverMove> path = pathToALostBoard(p->solverBoard());
    ASSERT_FALSE(path.empty());
    for (int i = 0; i < c.undosFirst; ++i) {
      playMove(path.front());
      ASSERT_TRUE(harness().tapControl("undo"));
      harness().advance(0.5);
    }
    ASSERT_EQ(p->getUndoAllowance(), PlayArea::kUndoAllowance - c.undosFirst) << c.what;
    for (const SolverMove& m : path) playMove(m);
    ASSERT_EQ(puzzle::checkFeasible(p->solverBoard(), 1'000'000), puzzle::Feasibility::Unsolvable) << c.what;
    askForHint();
    EXPECT_FALSE(p->getHint().has_value()) << c.what;
    EXPECT_EQ(notice(), std::string(PlayArea::kNoWayToWin) + " / " + c.suggestion) << c.what;
    EXPECT_EQ(marks(), 0) << c.what;
    harness().advance(4.0);
    EXPECT_EQ(notice(), "") << c.what << ": the notice goes by itself";
  }
}

}  // namespace
