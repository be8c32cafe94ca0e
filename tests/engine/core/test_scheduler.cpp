/*
 * Pins down timer behaviour to the exact frame. The tests schedule callbacks on a scene, on a node
 * or on the director's scheduler, then step frames one at a time; callbacks capture the loop's
 * tick by reference, so firedOn records the frame in which they ran. The expected numbers rest on
 * 60 frames per second.
 */
#include "core_fixture.h"

using namespace eng;

class Timers : public CoreFixture {};

TEST_F(Timers, AOneSecondTimerFiresOnExactlyTheSixtiethTick) {
  int firedOn = 0, tick = 0;
  scene->scheduleOnce([&] { firedOn = tick; }, 1.0, "t");
  for (tick = 1; tick <= 70; ++tick) frames(1);
  EXPECT_EQ(firedOn, 60);
}

TEST_F(Timers, ReschedulingAPendingOneShotRestartsItAndItFiresOnce) {
  int fired = 0, firedOn = 0, tick = 0;
  scene->scheduleOnce(
      [&] {
        ++fired;
        firedOn = tick;
      },
      0.5, "t");
  for (tick = 1; tick <= 20; ++tick) frames(1);
  // Same key, so this replaces the pending timer: 0.1 s is 6 ticks, counted after the 20 already
  // run, giving 26. The first timer would have fired at 30.
  scene->scheduleOnce(
      [&] {
        ++fired;
        firedOn = tick;
      },
      0.1, "t");
  for (; tick <= 100; ++tick) frames(1);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(firedOn, 26);
}

TEST_F(Timers, AOneShotOnANodeRemovedBeforeItFiresNeverRuns) {
  Node* n = Node::create();
  scene->addChild(n);
  bool ran = false;
  n->scheduleOnce([&] { ran = true; }, 0.2, "t");
  frames(5);
  n->removeFromParent();
  frames(30);
  EXPECT_FALSE(ran);
}

TEST_F(Timers, TimersCountOnlyWhileTheirNodeRuns) {
  // The reference keeps the node alive through the 40 frames in which it has no parent.
  RefPtr<Node> keep(Node::create());
  int firedOn = 0, tick = 0;
  keep->scheduleOnce([&] { firedOn = tick; }, 0.5, "t");
  for (tick = 1; tick <= 40; ++tick) frames(1);
  EXPECT_EQ(firedOn, 0);
  scene->addChild(keep.get());
  for (; tick <= 100; ++tick) frames(1);
  EXPECT_EQ(firedOn, 40 + 30);
}

TEST_F(Timers, SomethingScheduledDuringAnAdvanceCountsFromTheNext) {
  int firedOn = 0, tick = 0;
  // The outer timer fires on tick 1; the inner one needs two ticks and starts counting at tick 2,
  // hence 3 and not 2.
  scene->scheduleOnce([&] { scene->scheduleOnce([&] { firedOn = tick; }, 2.0 / 60.0, "inner"); }, 1.0 / 60.0, "outer");
  for (tick = 1; tick <= 10; ++tick) frames(1);
  EXPECT_EQ(firedOn, 3);
}

TEST_F(Timers, AnApplicationWideTimerOutlivesTheScene) {
  bool ran = false;
  director()->getScheduler().scheduleOnce(
      nullptr, [&] { ran = true; }, 0.5, "app");
  director()->replaceScene(Scene::create());
  frames(40);
  EXPECT_TRUE(ran);
}

TEST_F(Timers, RepeatingTimersFireEveryIntervalAndOrderIsSchedulingOrder) {
  std::vector<char> order;
  scene->schedule([&](float) { order.push_back('a'); }, 0, "a");
  scene->schedule([&](float) { order.push_back('b'); }, 0, "b");
  int slow = 0;
  // 0.25 s is 15 frames, so 60 frames give 4 calls, while interval 0 fires on every frame.
  scene->schedule([&](float) { ++slow; }, 0.25, "slow");
  frames(60);
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], 'a');
  EXPECT_EQ(order[1], 'b');
  EXPECT_EQ(slow, 4);
  scene->unschedule("a");
  order.clear();
  frames(1);
  EXPECT_EQ(order, std::vector<char>{'b'});
}
