// The game on a phone's 9:16 screen inside any window: marbles drawn round, the tube under the pointer is the
// tube that is hit, and a touch beside the screen goes nowhere.
#include "engine/core/node_query.h"
#include "engine/core/view.h"
#include "engine/nodes/sprite.h"
#include "tests/screens/play/play_fixture.h"
#include "tests/support/param_name.h"

namespace {

struct Shape {
  const char* name;
  eng::Size window;
};

const Shape kShapes[] = {{"phone", {576, 1024}},
                         {"3:4 desktop", {576, 768}},
                         {"16:9 fullscreen", {1920, 1080}},
                         {"narrow", {300, 1000}},
                         {"square", {800, 800}}};

class ScreenShape : public PlayFixture, public ::testing::WithParamInterface<Shape> {
 protected:
  static GameHarness::Options withWindow(eng::Size window) {
    GameHarness::Options o;
    o.window = window;
    return o;
  }
  ScreenShape() : PlayFixture(withWindow(GetParam().window)) {}

  // The window-pixel rectangle a node is drawn in.
  eng::Rect drawnRect(const eng::Node* n) {
    const eng::Rect r = eng::worldRectOf(n);
    const eng::Vec2 a = harness().platform().designToWindow({r.minX(), r.maxY()});
    const eng::Vec2 b = harness().platform().designToWindow({r.maxX(), r.minY()});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
  }
};

TEST_P(ScreenShape, TheScreenIsAPhonesNineBySixteenCentredInTheWindow) {
  startLevel(3);
  const eng::Rect screen = eng::Director::getInstance()->view()->screenRect();
  EXPECT_NEAR(screen.size.width / screen.size.height, 9.f / 16.f, 0.01f);
  const eng::Size w = GetParam().window;
  EXPECT_TRUE(screen.size.width == w.width || screen.size.height == w.height) << "the largest that fits";
  EXPECT_NEAR(screen.minX() * 2 + screen.size.width, w.width, 1.f);
  EXPECT_NEAR(screen.minY() * 2 + screen.size.height, w.height, 1.f);
}

TEST_P(ScreenShape, MarblesAreDrawnRound) {
  for (int level : {3, 291}) {  // large balls, and the small ones of three-row boards
    PlayArea* p = startLevel(level);
    const eng::Rect ball = drawnRect(p->ballSpriteAt(1));
    RecordProperty("ball_" + std::to_string(level),
                   std::to_string(ball.size.width) + "x" + std::to_string(ball.size.height));
    EXPECT_NEAR(ball.size.width / ball.size.height, 1.0f, 0.1f)
        << "level " << level << ": " << ball.size.width << " x " << ball.size.height << " px";
  }
}

TEST_P(ScreenShape, TheTubeUnderThePointerIsTheTubeThatIsHit) {
  PlayArea* p = startLevel(291);
  for (int t : {1, 5, 8, 11, 13}) {
    const eng::Rect tube = drawnRect(p->tubeSpriteAt(t));
    // Low in the tube, where no other tube is near: the bottom fifth, off the middle.
    harness().tap(tube.minX() + tube.size.width * 0.3f, tube.maxY() - tube.size.height * 0.2f);
    harness().waitForInput();
    ASSERT_TRUE(p->isLifted()) << "tube " << t;
    EXPECT_EQ(p->getLiftedTube(), t);
    tapTubeAndWait(t);  // back down
  }
}

TEST_P(ScreenShape, ATouchBesideTheScreenGoesNowhere) {
  const eng::Rect screen = eng::Director::getInstance()->view()->screenRect();
  const eng::Size w = GetParam().window;
  if (screen.size.width == w.width && screen.size.height == w.height) GTEST_SKIP() << "no room beside the screen";
  PlayArea* p = startLevel(3);
  // The design frame's first tube, seen through the screen's left or top margin: a point of the window that
  // the old whole-window stretch would have mapped onto the board.
  const bool sideMargins = screen.minX() > 0;
  const eng::Vec2 beside =
      sideMargins ? eng::Vec2{screen.minX() / 2, w.height / 2} : eng::Vec2{w.width / 2, screen.minY() / 2};
  harness().platform().press(beside);
  harness().platform().release(beside);
  harness().step();
  EXPECT_FALSE(p->isLifted());
  EXPECT_TRUE(harness().inputEnabled()) << "nothing reacted to it";
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenShape, ::testing::ValuesIn(kShapes), testsupport::ParamName());

}  // namespace
