// How a level starts: its band, its deal (fixed row, random, or the two starter levels), the layout of
// tubes and slots, and the drop-in.
#include <algorithm>
#include <climits>
#include <numeric>
#include <set>

#include "engine/core/layer.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "engine/services/random.h"
#include "puzzle/level_bands.h"
#include "puzzle/level_table.h"
#include "puzzle/solver.h"
#include "tests/screens/play/play_fixture.h"

namespace {

// Walks both ends of each band, so a limit that slips by one level fails here: 44 must still give
// 7 tubes and 45 must give 8. Levels outside 1 to 335 belong to no band and give 0, down to the
// extremes of int.
TEST(LevelBands, EdgesOfEveryBand) {
  struct Case {
    int level, tubes;
  };
  const Case cases[] = {{1, 2},    {2, 3},    {3, 5},    {4, 5},       {5, 6},      {8, 6},    {9, 7},    {44, 7},
                        {45, 8},   {80, 8},   {81, 9},   {115, 9},     {116, 10},   {150, 10}, {151, 11}, {185, 11},
                        {186, 12}, {220, 12}, {221, 13}, {255, 13},    {256, 14},   {290, 14}, {291, 15}, {335, 15},
                        {336, 0},  {0, 0},    {-1, 0},   {INT_MIN, 0}, {INT_MAX, 0}};
  for (const Case& c : cases) EXPECT_EQ(bands::tubeCountForLevel(c.level), c.tubes) << "level " << c.level;
}

// From five tubes up, two tubes stay spare and the others are filled with four balls: 15 tubes
// give (15 - 2) * 4 = 52. The starter boards differ, two tubes holding 4 balls and three holding
// 8. Counts that no band uses, such as 4 and 16, give 0.
TEST(LevelBands, BallCounts) {
  EXPECT_EQ(bands::ballCountForTubes(2), 4);
  EXPECT_EQ(bands::ballCountForTubes(3), 8);
  EXPECT_EQ(bands::ballCountForTubes(4), 0);
  EXPECT_EQ(bands::ballCountForTubes(5), 12);
  EXPECT_EQ(bands::ballCountForTubes(15), 52);
  EXPECT_EQ(bands::ballCountForTubes(16), 0);
}

TEST(LevelBands, ALevelInNoBandIsPlayedOnTheBoardPlayedBefore) {
  struct Case {
    int level, previous, tubes;
  };
  // A level inside a band ignores the previous count, so level 5 after 15 tubes still gets 6.
  // Outside the bands the previous count passes through unchanged, including 0 when nothing was
  // played before.
  const Case cases[] = {{5, 0, 6},   {5, 15, 6},    {335, 12, 15}, {336, 15, 15},
                        {336, 0, 0}, {337, 12, 12}, {0, 7, 7},     {INT_MIN, 3, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(bands::tubeCountToPlay(c.level, c.previous), c.tubes) << "level " << c.level << " after " << c.previous;
}

using BoardStart = PlayFixture;

// Every ball id stands once in the grid, each colour four times, and the spare tubes are empty.
void expectWellFormed(PlayArea* play, int spareTubes) {
  std::vector<int> seen;
  // Indexed by colour number, which starts at 1. The largest board has 52 / 4 = 13 colours, hence
  // 14 entries with index 0 unused.
  std::vector<int> perColour(14, 0);
  for (int t = 1; t <= play->getTubeCount(); ++t)
    for (int s = 1; s <= PlayArea::kSlots; ++s)
      if (int b = play->tubeGridAt(t, s)) {
        seen.push_back(b);
        ++perColour[play->colourOf(b)];
      }
  std::sort(seen.begin(), seen.end());
  std::vector<int> all(play->getBallCount());
  std::iota(all.begin(), all.end(), 1);
  // Comparing the sorted ids with 1..ballCount catches a lost ball, a duplicate and an id out of
  // range in one check.
  EXPECT_EQ(seen, all);
  for (int c = 1; c <= play->getBallCount() / 4; ++c) EXPECT_EQ(perColour[c], 4) << "colour " << c;
  // The spare tubes are the last ones: 15 tubes with 2 spare checks tubes 14 and 15. With 0 spare
  // the loop starts past the last tube and checks nothing.
  for (int t = play->getTubeCount() - spareTubes + 1; t <= play->getTubeCount(); ++t)
    EXPECT_EQ(play->tubeGridAt(t, 1), 0) << "tube " << t;
}

TEST_F(BoardStart, LevelOneStartsWithOneBallMovedAcross) {
  PlayArea* p = startLevel(1);
  ASSERT_EQ(p->getTubeCount(), 2);
  ASSERT_EQ(p->getBallCount(), 4);
  EXPECT_EQ(tube(1).size(), 3u);
  EXPECT_EQ(p->tubeGridAt(1, 4), 0);
  ASSERT_EQ(tube(2).size(), 1u);
  const int moved = p->tubeGridAt(2, 1);
  // The dealt grid still shows where the moved ball was dealt, and the empty tube's own positions.
  EXPECT_EQ(p->dealtGridAt(1, 4), moved);
  // Positions are numbered through the tubes, four to each and bottom first, so slot s of tube t
  // is (t - 1) * 4 + s. Tube 2 therefore holds 5 to 8, numbers above the four real balls, and the
  // deal order maps each of these to itself.
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(p->dealtGridAt(2, s), 4 + s);
  for (int j = 5; j <= 8; ++j) EXPECT_EQ(p->dealOrderAt(j), j);
  // The moved ball is remembered as the lifted one although nothing is up, so getLiftedBall alone
  // does not tell whether a ball is in the air; isLifted does.
  EXPECT_EQ(p->getLiftedBall(), moved);
  EXPECT_FALSE(p->isLifted());
  EXPECT_EQ(p->ballSpriteAt(moved)->getPosition(), p->slotPointOf(2, 1));
  expectWellFormed(p, 0);
}

TEST_F(BoardStart, LevelTwoAndThreeStartAsDesigned) {
  PlayArea* p = startLevel(2);
  EXPECT_EQ(colours(1), (std::vector<int>{1, 2, 2, 1}));
  EXPECT_EQ(colours(2), (std::vector<int>{1, 2, 1, 2}));
  EXPECT_TRUE(tube(3).empty());
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(p->dealtGridAt(3, s), 8 + s);

  // Starting another level replaces the scene, so p has to be taken again from the new screen.
  p = startLevel(3);
  EXPECT_EQ(colours(1), (std::vector<int>{2, 3, 2, 2}));
  EXPECT_EQ(colours(2), (std::vector<int>{1, 3, 1, 1}));
  EXPECT_EQ(colours(3), (std::vector<int>{3, 2, 1, 3}));
  EXPECT_TRUE(tube(4).empty());
  EXPECT_TRUE(tube(5).empty());
  for (int s = 1; s <= 4; ++s) {
    EXPECT_EQ(p->dealtGridAt(4, s), 12 + s);
    EXPECT_EQ(p->dealtGridAt(5, s), 16 + s);
  }
  for (int j = 13; j <= 20; ++j) EXPECT_EQ(p->dealOrderAt(j), j);
}

TEST_F(BoardStart, TableRowsAreUsedVerbatimWhateverTheDraw) {
  for (std::uint64_t seed : {1u, 7u, 12345u}) {
    for (int level : {3, 4, 5, 9, 45, 50, 53, 200, 258, 334}) {
      eng::random().seed(seed);
      startLevel(level);
      const auto row = puzzle::levelTableRow(level);
      ASSERT_FALSE(row.empty()) << level;
      EXPECT_EQ(dealOrder(), std::vector<int>(row.begin(), row.end())) << "level " << level << " seed " << seed;
      // Zero attempts shows that a table row bypasses the random draw altogether, which is why the
      // seed cannot matter.
      EXPECT_EQ(play()->getDealAttempts(), 0);
      // The sprites stand where the row put them.
      for (int j = 1; j <= play()->getBallCount(); ++j) {
        // The row is indexed by ball and holds positions. Level 3 puts ball 1 at position 11,
        // which is tube 10 / 4 + 1 = 3 and slot 10 % 4 + 1 = 3.
        const int p = row[j - 1];
        EXPECT_EQ(play()->tubeGridAt((p - 1) / 4 + 1, (p - 1) % 4 + 1), j);
      }
    }
  }
  // Level 334's row as given, and 50 and 53 replaying 45.
  EXPECT_EQ(puzzle::levelTableRow(334)[0], 30);
  EXPECT_EQ(puzzle::levelTableRow(334)[51], 51);
  EXPECT_TRUE(std::ranges::equal(puzzle::levelTableRow(50), puzzle::levelTableRow(45)));
  EXPECT_TRUE(std::ranges::equal(puzzle::levelTableRow(53), puzzle::levelTableRow(45)));
}

TEST_F(BoardStart, LevelsWithoutARowAreDealtAtRandomAndPlayable) {
  for (int level : {13, 22, 257, 335}) {
    startLevel(level);
    // The order is copied out before the second start, because dealOrder reads whichever play
    // screen is running.
    const std::vector<int> first = dealOrder();
    expectWellFormed(play(), 2);
    startLevel(level);
    const std::vector<int> second = dealOrder();
    expectWellFormed(play(), 2);
    EXPECT_NE(first, second) << "level " << level;
    for (const auto& deal : {first, second}) {
      std::vector<int> sorted = deal;
      std::sort(sorted.begin(), sorted.end());
      std::vector<int> all(deal.size());
      std::iota(all.begin(), all.end(), 1);
      // A deal must be a permutation of 1..ballCount, so no ball is ever dealt to a position in
      // the spare tubes.
      EXPECT_EQ(sorted, all);
      const auto board = puzzle::boardFromDealOrder(deal, play()->getTubeCount());
      EXPECT_EQ(puzzle::checkFeasible(board), puzzle::Feasibility::Solvable) << "level " << level;
    }
  }
}

TEST_F(BoardStart, UnplayableRandomDealsAreDrawnAgain) {
  // With 13 colours about one deal in a hundred cannot be won (or is not settled within the bound): over a
  // few hundred starts some must have been redrawn, and every accepted one is winnable.
  SelectedLevel = 335;
  int redrawn = 0;
  for (int i = 0; i < 400; ++i) {
    // The deal is made while the scene is created, so it can be read without running the scene or
    // waiting for the drop-in, which keeps 400 starts affordable.
    eng::Scene* scene = PlayArea::createScene();
    auto* p = dynamic_cast<PlayArea*>(scene->getChildren().front());
    ASSERT_NE(p, nullptr);
    std::vector<int> deal;
    for (int j = 1; j <= p->getBallCount(); ++j) deal.push_back(p->dealOrderAt(j));
    ASSERT_EQ(puzzle::checkFeasible(puzzle::boardFromDealOrder(deal, 15)), puzzle::Feasibility::Solvable);
    // One attempt means the first draw was accepted; only a higher count is a redraw. At about one
    // in a hundred, 400 starts should bring around four.
    redrawn += p->getDealAttempts() > 1;
    if (i % 50 == 0) harness().step();  // lets the frame release the scenes made so far
  }
  EXPECT_GT(redrawn, 0);
  harness().step();
}

TEST_F(BoardStart, LevelBeyondTheLastKeepsThePreviousTubeCount) {
  // Level 335 runs first to leave 15 in SelectedPlayArea, the count that level 336 then falls back
  // on.
  startLevel(335);
  PlayArea* p = startLevel(336);
  EXPECT_EQ(SelectedPlayArea, 15);
  EXPECT_EQ(p->getTubeCount(), 15);
  EXPECT_EQ(p->getBallCount(), 52);
  expectWellFormed(p, 2);
}

TEST_F(BoardStart, LevelBeyondTheLastAsFirstLevelBuildsNoBoard) {
  // SelectedPlayArea is a global that carries the last tube count from one screen to the next. It
  // must be 0 before the start, or level 336 would reuse an earlier board.
  SelectedPlayArea = 0;
  PlayArea* p = startLevel(336);
  EXPECT_EQ(p->getTubeCount(), 0);
  EXPECT_EQ(p->getBallCount(), 0);
  EXPECT_FALSE(harness().controlRect("tube:1").has_value());
  harness().tap(384, 512);  // a tap on the empty board does nothing
  EXPECT_EQ(harness().effectCount(PlayArea::kBallUpSound), 0);
  EXPECT_TRUE(harness().inputEnabled());
}

TEST_F(BoardStart, LayoutPointsAndScales) {
  // Board layer: both axes from v, the vertical one squeezed by Scale_XY (0.8).
  PlayArea* p = startLevel(291);
  EXPECT_FLOAT_EQ(p->getBoardLayer()->getScaleX(), 1.2f);
  EXPECT_FLOAT_EQ(p->getBoardLayer()->getScaleY(), static_cast<float>(1.2 * 1.0 * static_cast<double>(0.8f)));
  EXPECT_EQ(p->tubePositionAt(8), (eng::Vec2{385, 510}));
  // Slots are offsets from the tube's own position: on this board 510 + 54 = 564 for the top slot
  // and 510 - 80 = 430 for the bottom one.
  EXPECT_EQ(p->slotPointOf(8, 4), (eng::Vec2{385, 564}));
  EXPECT_EQ(p->slotPointOf(8, 1), (eng::Vec2{385, 430}));

  struct Case {
    int level;
    int tube;
    eng::Vec2 at;
    float slot1, slot4;  // displacements of the bottom and top slots
    float spriteScale;
  };
  // Boards of up to ten tubes use full-size sprites with slots from -112 to 77; from eleven tubes
  // on, sprites shrink to 0.7 and the slots close up to -80 and 54. Levels 116 and 151 sit on
  // either side of that change.
  const Case cases[] = {
      {1, 2, {500, 560}, -112, 77, 1.f},   {2, 3, {612, 560}, -112, 77, 1.f},   {3, 5, {650, 560}, -112, 77, 1.f},
      {5, 4, {158, 310}, -112, 77, 1.f},   {9, 7, {530, 305}, -112, 77, 1.f},   {116, 10, {680, 305}, -112, 77, 1.f},
      {151, 11, {483, 260}, -80, 54, .7f}, {256, 14, {535, 260}, -80, 54, .7f}, {221, 13, {490, 260}, -80, 54, .7f},
  };
  for (const Case& c : cases) {
    p = startLevel(c.level);
    SCOPED_TRACE("level " + std::to_string(c.level));
    EXPECT_EQ(p->tubePositionAt(c.tube), c.at);
    EXPECT_EQ(p->slotPointOf(c.tube, 1).y, c.at.y + c.slot1);
    EXPECT_EQ(p->slotPointOf(c.tube, 4).y, c.at.y + c.slot4);
    EXPECT_FLOAT_EQ(p->ballSpriteAt(1)->getScaleX(), c.spriteScale);
    EXPECT_FLOAT_EQ(p->tubeSpriteAt(1)->getScaleY(), c.spriteScale);
    EXPECT_TRUE(harness().controlRect("tube:" + std::to_string(p->getTubeCount())).has_value());
  }
}

TEST_F(BoardStart, TubesCarryAStoppedBurstAndLieOverTheBalls) {
  PlayArea* p = startLevel(45);
  eng::Sprite* tube1 = p->tubeSpriteAt(1);
  eng::ParticleSystem* burst = p->tubeBurstAt(1);
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->getParent(), tube1);
  EXPECT_FALSE(burst->isActive());
  EXPECT_EQ(burst->particleCount(), 0u);
  const eng::Size image = tube1->getContentSize();
  // The burst is a child of the tube sprite, so its position is in the tube image's own
  // coordinates: centred across, 205 below the top edge.
  EXPECT_EQ(burst->getPosition(), (eng::Vec2{image.width / 2, image.height - 205}));
  // Balls are added first, so every tube is drawn over them.
  const auto& kids = p->getBoardLayer()->getChildren();
  // Gives a node's index in the board layer's child list, which is the order of adding that the
  // check below compares.
  const auto at = [&](eng::Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
  EXPECT_LT(at(p->ballSpriteAt(p->getBallCount())), at(p->tubeSpriteAt(1)));
}

TEST_F(BoardStart, BallsDropInBottomSlotFirstAndSettleBeforeInputReturns) {
  SelectedLevel = 9;
  // The scene is started by hand because startLevel waits for input, and by then the drop-in would
  // be over.
  eng::Director::getInstance()->replaceScene(PlayArea::createScene());
  harness().step();
  PlayArea* p = play();
  ASSERT_NE(p, nullptr);
  const int bottom = p->tubeGridAt(1, 1);
  const int top = p->tubeGridAt(1, 4);
  harness().advance(0.45);  // the bottom balls are on their way, the top ones still waiting, unseen
  EXPECT_GT(p->ballSpriteAt(bottom)->getOpacity(), 0);
  EXPECT_EQ(p->ballSpriteAt(top)->getOpacity(), 0);
  // A waiting ball hangs 20 above its slot, fully transparent, until its turn comes.
  EXPECT_EQ(p->ballSpriteAt(top)->getPosition(), (p->slotPointOf(1, 4) + eng::Vec2{0, 20}));
  harness().advance(0.45);  // 0.9 s: the last ball has landed, input still locked
  EXPECT_FALSE(harness().inputEnabled());
  for (int t = 1; t <= p->getTubeCount(); ++t)
    for (int s = 1; s <= 4; ++s)
      if (int b = p->tubeGridAt(t, s)) {
        EXPECT_EQ(p->ballSpriteAt(b)->getPosition(), p->slotPointOf(t, s));
        EXPECT_EQ(p->ballSpriteAt(b)->getOpacity(), 255);
      }
  EXPECT_TRUE(harness().waitForInput(0.2));
}

}  // namespace

namespace {

TEST_F(BoardStart, EveryTubeOfEveryBoardStandsInsideTheFrame) {
  // The tube count depends only on the band, so the first level of each band covers every layout.
  for (const bands::Band& band : bands::all()) {
    SCOPED_TRACE(band.first);
    PlayArea* p = startLevel(band.first);
    for (int t = 1; t <= p->getTubeCount(); ++t) {
      const eng::Rect box = p->tubeSpriteAt(t)->getBoundingBox();
      const eng::Layer* board = p->getBoardLayer();
      // The bounding box is in the board layer's coordinates, and that layer is scaled (1.2 across
      // with 15 tubes), so the edges must be converted to world space before they are compared
      // with the 768-wide frame. Tubes have to stay between 8 and 760.
      const float left = board->convertToWorldSpace({box.minX(), box.minY()}).x;
      const float right = board->convertToWorldSpace({box.maxX(), box.minY()}).x;
      EXPECT_GE(left, 8.f) << "tube " << t;
      EXPECT_LE(right, 768.f - 8.f) << "tube " << t;
    }
  }
}

}  // namespace
