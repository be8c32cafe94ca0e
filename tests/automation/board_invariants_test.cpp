// The monkey's board checks must be able to fail: each broken board below is one a faulty move, undo or
// deal could leave behind, and each must be reported for what it is.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "automation/monkey.h"

namespace {

// A 5-tube board as level 3 deals it with the identity row: balls 1..12 in tubes 1..3, tubes 4 and 5 empty.
InvariantBoard validBoard() {
  InvariantBoard b;
  b.tubeCount = 5;
  b.ballCount = 12;
  for (int t = 1; t <= 5; ++t)
    for (int s = 1; s <= 4; ++s) {
      // Positions run from 1 up through each tube: tube 3 slot 4 is 4 * 2 + 4 = 12, the last ball,
      // and tube 4 slot 1 is 13, the first empty slot.
      const int p = 4 * (t - 1) + s;
      b.grid[t][s] = p <= 12 ? p : 0;
      // Unlike the grid, the dealt positions cover all 20 slots, including those without a ball.
      b.dealt[t][s] = p;
    }
  for (int j = 1; j <= 20; ++j) b.dealOrder[j] = j;
  return b;
}

// One way to damage a valid board, with the text its report must contain. Matching a piece of the
// message shows that the intended check fired, not just some check.
struct Broken {
  const char* name;
  std::function<void(InvariantBoard&)> breakIt;
  const char* reported;  // a piece of the message
};

}  // namespace

TEST(BoardInvariants, AValidBoardPassesAtRestAndWithItsTopBallLifted) {
  InvariantBoard b = validBoard();
  EXPECT_EQ(checkBoardInvariants(b), "");
  b.lifted = true;
  // Ball 12 is the top of tube 3. While lifted it is known only by these fields, so its slot has
  // to be zeroed as well.
  b.liftedBall = 12;
  b.liftedTube = 3;
  b.liftedSlot = 4;
  b.grid[3][4] = 0;
  // 649 is the highest history top accepted; the cases below expect -1 and 650 to be reported.
  b.historyTop = 649;
  EXPECT_EQ(checkBoardInvariants(b), "");
}

TEST(BoardInvariants, EveryBrokenBoardIsReported) {
  const Broken cases[] = {
      {"duplicated ball", [](InvariantBoard& b) { b.grid[4][1] = 5; }, "ball 5 stands in 2 slots"},
      {"lost ball", [](InvariantBoard& b) { b.grid[3][4] = 0; }, "ball 12 stands in 0 slots"},
      {"gap in a tube",
       [](InvariantBoard& b) {
         // Ball 6 moves from tube 2 slot 2 to tube 4, so every ball still stands in one slot and
         // the gap under ball 7 is the only damage.
         b.grid[4][1] = 6;
         b.grid[2][2] = 0;
       },
       "tube 2 has a gap below slot 3"},
      {"id beyond the ball count", [](InvariantBoard& b) { b.grid[4][1] = 13; }, "holds ball id 13"},
      {"lifted ball still in its slot",
       [](InvariantBoard& b) {
         // The grid is left as it was, so ball 12 is both lifted and in its slot.
         b.lifted = true;
         b.liftedBall = 12;
         b.liftedTube = 3;
         b.liftedSlot = 4;
       },
       "the lifted ball's slot"},
      {"lifted ball also dropped elsewhere",
       [](InvariantBoard& b) {
         b.lifted = true;
         b.liftedBall = 12;
         b.liftedTube = 3;
         b.liftedSlot = 4;
         b.grid[3][4] = 0;
         // One slot is the right count for a ball at rest, but a lifted ball must stand in none.
         b.grid[4][1] = 12;
       },
       "ball 12 stands in 1 slots while it is lifted"},
      {"lifted from off the board",
       [](InvariantBoard& b) {
         b.lifted = true;
         b.liftedBall = 12;
         // The board has 5 tubes, so tube 6 is the first one outside it.
         b.liftedTube = 6;
         b.liftedSlot = 1;
       },
       "is off the board"},
      {"deal order repeats", [](InvariantBoard& b) { b.dealOrder[2] = 1; }, "holds position 1 twice"},
      {"deal order off the board", [](InvariantBoard& b) { b.dealOrder[3] = 21; }, "no position of 5 tubes"},
      {"spare entries permuted", [](InvariantBoard& b) { std::swap(b.dealOrder[13], b.dealOrder[14]); },
       "spare deal order entry 13 is 14"},
      {"dealt grid out of step", [](InvariantBoard& b) { std::swap(b.dealt[1][1], b.dealt[1][2]); },
       "dealt grid of tube 1 slot 1"},
      {"history top below zero", [](InvariantBoard& b) { b.historyTop = -1; }, "history top -1"},
      {"history top past the last record", [](InvariantBoard& b) { b.historyTop = 650; }, "history top 650"},
      {"four tubes", [](InvariantBoard& b) { b.tubeCount = 4; }, "tube count 4 is no band's"},
      {"ball count of another band", [](InvariantBoard& b) { b.ballCount = 16; }, "ball count 16 for 5 tubes"},
  };
  for (const Broken& c : cases) {
    // Each case starts from a new valid board, so damage does not carry over to the next.
    InvariantBoard b = validBoard();
    c.breakIt(b);
    const std::string why = checkBoardInvariants(b);
    EXPECT_NE(why.find(c.reported), std::string::npos) << c.name << ": reported \"" << why << "\"";
  }
}
