#include "engine/nodes/button.h"
#include "engine/nodes/scroll_view.h"
#include "nodes_fixture.h"

namespace nodes_test {
namespace {

using eng::Vec2;
using Type = eng::Button::TouchEventType;

// A 400 × 600 view with its lower-left corner at (100, 200), over 2000 units of content, with one 100 × 100
// button near the top of the content. Opened at the top, the content sits at y = 600 − 2000 = −1400 and
// the button's centre shows at (300, 750).
class ScrollTest : public NodesTest {
 protected:
  static constexpr float kTop = 600 - 2000;

  void SetUp() override {
    NodesTest::SetUp();
    gfx.images["cell.png"] = {100, 100, true};
    gfx.images["cell_on.png"] = {100, 100, true};
    events.clear();
    addCatchAllLayer();
    view = eng::ScrollView::create();
    view->setDirection(eng::ScrollView::Direction::Vertical);
    view->setContentSize({400, 600});
    view->setInnerContainerSize({400, 2000});
    view->setPosition(100, 200);
    scene->addChild(view);
    button = addButton({200, 1950}, &events);
  }

  eng::Button* addButton(Vec2 inContent, std::vector<Type>* log) {
    auto* b = eng::Button::create("cell.png", "cell_on.png");
    b->setPosition(inContent);
    b->addTouchEventListener([log](eng::Ref*, Type t) { log->push_back(t); });
    view->addChild(b);
    return b;
  }

  [[nodiscard]] float y() const { return view->getInnerContainerPosition().y; }

  /// Drags from `from` by `step` per frame for `n` frames, then releases where the finger is.
  void drag(Vec2 from, Vec2 step, int n) {
    touch(Phase::Began, from);
    Vec2 at = from;
    for (int i = 0; i < n; ++i) {
      at += step;
      touch(Phase::Moved, at);
    }
    touch(Phase::Ended, at);
  }

  /// Runs frames until the content stops (at most `limit`), noting the highest and lowest positions.
  void settle(int limit, float* highest = nullptr, float* lowest = nullptr) {
    for (int i = 0; i < limit && view->isMoving(); ++i) {
      frames();
      if (highest) *highest = std::max(*highest, y());
      if (lowest) *lowest = std::min(*lowest, y());
    }
  }

  eng::ScrollView* view = nullptr;
  eng::Button* button = nullptr;
  std::vector<Type> events;
};

TEST_F(ScrollTest, OpensAtTheTopOfItsContentAndClipsToItsRectangle) {
  EXPECT_EQ(y(), kTop);
  frames();
  ASSERT_EQ(gfx.recorder.clips.size(), 1u);
  EXPECT_EQ(gfx.recorder.clips[0], (eng::Rect{100, 200, 400, 600}));
  const auto cell = gfx.recorder.drawsOf("cell.png");
  ASSERT_EQ(cell.size(), 1u);
  EXPECT_EQ(cell[0].toWorld.apply({0, 0}), (Vec2{250, 700}));  // the button's lower-left corner

  // Resizing the content opens it at the top again; content shorter than the view fills it.
  view->setInnerContainerSize({400, 1000});
  EXPECT_EQ(y(), 600 - 1000);
  view->setInnerContainerSize({400, 300});
  EXPECT_EQ(view->getInnerContainerSize(), (eng::Size{400, 600}));
  EXPECT_EQ(y(), 0);
  EXPECT_FALSE(view->isScrollable());
}

TEST_F(ScrollTest, ButtonTapsAndSmallWobblesEndTheButtonButDragsCancelIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<Phase, Vec2>> path;
    std::vector<Type> expected;
    bool scrolls;
  };
  const Vec2 c{300, 750};
  const Case cases[] = {
      {"tap", {{Phase::Began, c}, {Phase::Ended, c}}, {Type::Began, Type::Ended}, false},
      {"wobble within the threshold",
       {{Phase::Began, c}, {Phase::Moved, c + Vec2{5, -5}}, {Phase::Ended, c + Vec2{5, -5}}},
       {Type::Began, Type::Moved, Type::Ended},
       false},
      {"drag up the grid, release back on the button",
       {{Phase::Began, c},
        {Phase::Moved, c + Vec2{0, 4}},
        {Phase::Moved, c + Vec2{0, 40}},
        {Phase::Moved, c + Vec2{0, 80}},
        {Phase::Moved, c},
        {Phase::Ended, c}},
       {Type::Began, Type::Moved, Type::Canceled},
       true},
      {"one long jump then release",
       {{Phase::Began, c}, {Phase::Ended, c + Vec2{0, -60}}},
       {Type::Began, Type::Canceled},
       true},
      {"dispatcher cancel", {{Phase::Began, c}, {Phase::Cancelled, c}}, {Type::Began, Type::Canceled}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    bool scrolled = false;
    for (const auto& [phase, at] : k.path) {
      touch(phase, at);
      scrolled = scrolled || y() != kTop;
    }
    EXPECT_EQ(events, k.expected);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(catchAllBegan, 0) << "the button swallows what it claims";
    EXPECT_EQ(scrolled, k.scrolls);
  }
}

TEST_F(ScrollTest, ButtonShowsThePressedImageWhileTheFingerIsOnIt) {
  touch(Phase::Began, {300, 750});
  EXPECT_TRUE(button->isHighlighted());
  EXPECT_EQ(gfx.recorder.drawsOf("cell_on.png").size(), 1u);
  touch(Phase::Moved, {300, 750 + 6});
  EXPECT_TRUE(button->isHighlighted());
  touch(Phase::Ended, {300, 750 + 6});
  EXPECT_EQ(gfx.recorder.drawsOf("cell.png").size(), 1u);
}

TEST_F(ScrollTest, TouchesOutsideTheClipNeverReachTheButtonsInside) {
  // Content y 1400 shows at world 200, the view's bottom edge: its button is half inside.
  std::vector<Type> edge;
  addButton({200, 1400}, &edge);
  // Content y 1300: entirely below the view.
  std::vector<Type> hidden;
  addButton({200, 1300}, &hidden);

  tap({300, 100});
  EXPECT_TRUE(hidden.empty());
  tap({300, 175});  // the clipped half of the edge button
  EXPECT_TRUE(edge.empty());
  EXPECT_EQ(catchAllBegan, 2) << "both fell through to the layer below";
  tap({300, 225});  // its visible half
  EXPECT_EQ(edge, (std::vector<Type>{Type::Began, Type::Ended}));
}

TEST_F(ScrollTest, FlingCoastsToTheBottomEndAndStopsExactlyThere) {
  for (bool bounce : {true, false}) {
    SCOPED_TRACE(bounce ? "bounce" : "no bounce");
    TearDown();
    SetUp();
    view->setBounceEnabled(bounce);
    drag({150, 300}, {0, 60}, 6);  // 3600 units/s upwards, on empty content
    EXPECT_TRUE(view->isMoving());
    EXPECT_GT(view->velocity(), 1000.f);
    float highest = y();
    settle(600, &highest);
    EXPECT_FALSE(view->isMoving());
    EXPECT_EQ(y(), 0.f) << "resting on the bottom end";
    if (bounce)
      EXPECT_GT(highest, 0.f) << "overshot the end before springing back";
    else
      EXPECT_EQ(highest, 0.f);
  }
}

TEST_F(ScrollTest, PulledPastTheTopItResistsAndSpringsBack) {
  touch(Phase::Began, {150, 500});
  touch(Phase::Moved, {150, 480});
  touch(Phase::Moved, {150, 380});  // the finger goes 120 down
  const float pulled = kTop - y();
  EXPECT_GT(pulled, 0.f);
  EXPECT_LT(pulled, 120.f - eng::ScrollView::kTakeOverDistance) << "past the end the content lags the finger";
  touch(Phase::Ended, {150, 380});
  float lowest = y();
  settle(600, nullptr, &lowest);
  EXPECT_FALSE(view->isMoving());
  EXPECT_EQ(y(), kTop);
  EXPECT_GE(lowest, kTop - 600 * 0.25f) << "never past the overscroll limit";
}

TEST_F(ScrollTest, SameInputGivesTheSameMotion) {
  auto run = [&] {
    TearDown();
    SetUp();
    drag({150, 300}, {0, 35}, 5);
    std::vector<float> path;
    for (int i = 0; i < 120; ++i) {
      frames();
      path.push_back(y());
    }
    return path;
  };
  const std::vector<float> first = run();
  EXPECT_NE(first.front(), first.back());
  EXPECT_EQ(run(), first);
}

TEST_F(ScrollTest, ContentThatFitsNeverScrollsNorCancelsItsButtons) {
  view->setInnerContainerSize({400, 500});
  button->setPosition(200, 550);
  touch(Phase::Began, {300, 750});
  touch(Phase::Moved, {300, 720});
  touch(Phase::Ended, {300, 720});
  EXPECT_EQ(y(), 0.f);
  EXPECT_EQ(events, (std::vector<Type>{Type::Began, Type::Moved, Type::Ended}));
}

TEST_F(ScrollTest, WheelScrollsWithinTheEnds) {
  EXPECT_EQ(eng::ScrollView::scrollViewAt(scene, {300, 500}), view);
  EXPECT_EQ(eng::ScrollView::scrollViewAt(scene, {50, 500}), nullptr);
  view->scrollBy(100);
  EXPECT_EQ(y(), kTop + 100);
  view->scrollBy(-500);
  EXPECT_EQ(y(), kTop);
  view->scrollBy(5000);
  EXPECT_EQ(y(), 0.f);
  view->jumpToTop();
  EXPECT_EQ(y(), kTop);
}

TEST_F(ScrollTest, TheWheelScrollsTheTopMostViewThatCanScrollUnderThePointer) {
  // A second view over the first's right half; its content fits until it is made taller.
  auto* over = eng::ScrollView::create();
  over->setContentSize({200, 600});
  over->setInnerContainerSize({200, 300});
  over->setPosition(300, 200);
  scene->addChild(over);
  frames();
  auto wheel = [](Vec2 design, float notches) {
    eng::Director::getInstance()->getEventDispatcher().queueWheel({design.x, kWinH - design.y}, notches);
    frames(60);  // a notch glides there: a second is plenty
  };
  // Towards the user (negative notches) shows what is below: the content moves up, 48 units a notch.
  wheel({200, 500}, -2);
  EXPECT_EQ(y(), kTop + 2 * eng::ScrollView::kWheelStep);
  wheel({200, 500}, 1);
  EXPECT_EQ(y(), kTop + eng::ScrollView::kWheelStep);
  wheel({50, 500}, -1);  // outside every view
  EXPECT_EQ(y(), kTop + eng::ScrollView::kWheelStep);
  wheel({400, 500}, -1);  // the view on top cannot scroll: the one below takes it
  EXPECT_EQ(y(), kTop + 2 * eng::ScrollView::kWheelStep);
  over->setInnerContainerSize({200, 2000});
  const float overAtTop = over->getInnerContainerPosition().y;
  wheel({400, 500}, -1);  // now it can, and keeps the turn from the one below
  EXPECT_EQ(over->getInnerContainerPosition().y, overAtTop + eng::ScrollView::kWheelStep);
  EXPECT_EQ(y(), kTop + 2 * eng::ScrollView::kWheelStep);
  view->setTouchEnabled(false);  // a view that takes no touch takes no wheel either
  wheel({200, 500}, -1);
  EXPECT_EQ(y(), kTop + 2 * eng::ScrollView::kWheelStep);
}

TEST_F(ScrollTest, AWheelNotchGlidesOneStepAndPastAnEndSpringsBack) {
  auto wheel = [](float notches) {
    eng::Director::getInstance()->getEventDispatcher().queueWheel({300, kWinH - 500}, notches);
  };
  view->setWheelStep(120);
  wheel(-1);
  frames();
  EXPECT_GT(y(), kTop);
  EXPECT_LT(y(), kTop + 120) << "it glides, it does not jump";
  wheel(-2);  // notches during a glide add up
  settle(120);
  EXPECT_EQ(y(), kTop + 3 * 120);
  // Towards the bottom end: the glide overshoots it and the spring brings the content back.
  wheel(-20);
  frames();
  float highest = y();
  settle(600, &highest);
  EXPECT_FALSE(view->isMoving());
  EXPECT_EQ(y(), 0.f);
  EXPECT_GT(highest, 0.f);
}

TEST_F(ScrollTest, ATouchOnGlidingContentStopsItAndPressesNothing) {
  drag({150, 300}, {0, 40}, 5);  // a fling
  ASSERT_TRUE(view->isMoving());
  // The button goes where the finger will land, in the middle of the view.
  const Vec2 onButton{300, 500};
  button->setPosition(button->getParent()->convertToNodeSpace(onButton));
  events.clear();
  touch(Phase::Began, onButton);
  const float caught = y();
  frames(10);
  EXPECT_EQ(y(), caught) << "the finger holds the content where it caught it";
  touch(Phase::Ended, onButton);
  EXPECT_TRUE(events.empty()) << "the button never saw the touch";
  // On resting content the same tap presses it.
  settle(600);
  button->setPosition(button->getParent()->convertToNodeSpace(onButton));
  tap(onButton);
  EXPECT_EQ(events, (std::vector<Type>{Type::Began, Type::Ended}));
}

TEST_F(ScrollTest, ButtonRemovedMidDragStillLetsTheViewSpringBack) {
  touch(Phase::Began, {300, 750});
  touch(Phase::Moved, {300, 700});
  touch(Phase::Moved, {300, 600});  // pulled down past the top
  ASSERT_LT(y(), kTop);
  button->removeFromParent();  // e.g. the grid is rebuilt under the finger
  touch(Phase::Ended, {300, 600});
  settle(600);
  EXPECT_EQ(y(), kTop);
  EXPECT_FALSE(view->isDragging());
}

TEST_F(NodesTest, ButtonReleasedOffItCancelsAndItSwallowsWhatItClaims) {
  gfx.images["b.png"] = {80, 80, false};
  addCatchAllLayer();
  std::vector<Type> log;
  auto* b = eng::Button::create("b.png");
  b->setPosition(400, 400);
  b->addTouchEventListener([&](eng::Ref* sender, Type t) {
    EXPECT_EQ(sender, b);
    log.push_back(t);
  });
  scene->addChild(b);
  touch(Phase::Began, {400, 400});
  touch(Phase::Moved, {500, 400});
  EXPECT_FALSE(b->isHighlighted());
  touch(Phase::Ended, {500, 400});
  EXPECT_EQ(log, (std::vector<Type>{Type::Began, Type::Moved, Type::Canceled}));
  EXPECT_EQ(catchAllBegan, 0);

  b->setEnabled(false);
  tap({400, 400});
  EXPECT_EQ(log.size(), 3u) << "a disabled button claims nothing";
  EXPECT_EQ(catchAllBegan, 1);
}

}  // namespace
}  // namespace nodes_test
