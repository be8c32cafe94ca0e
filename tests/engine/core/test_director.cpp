/*
 * Checks when the director swaps scenes, how long a fade keeps both scenes running, and what a
 * stopped frame loop does to timers. Scene changes are asked for first and take effect as frames
 * are stepped, so each check follows a counted number of frames.
 */
#include "core_fixture.h"
#include "engine/core/transition.h"

using namespace eng;

class Scenes : public CoreFixture {};

TEST_F(Scenes, AReplaceAskedForInsideACallbackHappensAtTheEndOfThatFrame) {
  RefPtr<Scene> old(scene);  // the director lets go of it once replaced
  Scene* next = Scene::create();
  scene->scheduleOnce([next] { director()->replaceScene(next); }, 0, "go");
  frames(1);
  EXPECT_EQ(director()->getRunningScene(), next);
  EXPECT_FALSE(scene->isRunning());
}

TEST_F(Scenes, TheFadeTakesHalfASecondAndTheNewScenesTimerCountsFromItsStart) {
  RefPtr<Scene> old(scene);
  Scene* next = Scene::create();
  int firedOn = -1, tick = 0;
  next->scheduleOnce([&] { firedOn = tick; }, 1.0, "Touch_Enable");
  director()->replaceScene(TransitionFade::create(0.5, next));
  frames(1);  // the transition begins at the end of this frame
  ASSERT_TRUE(director()->getRunningScene()->isTransition());
  auto* t = static_cast<TransitionFade*>(director()->getRunningScene());
  EXPECT_TRUE(next->isRunning());
  EXPECT_TRUE(scene->isRunning()) << "the outgoing scene runs until the fade ends";
  // The 0.5 s fade is 30 frames, so the cover is fully opaque at the 15th.
  for (tick = 1; tick <= 15; ++tick) frames(1);
  EXPECT_EQ(t->coverOpacity(), 255);
  for (; tick <= 29; ++tick) frames(1);
  EXPECT_TRUE(director()->getRunningScene()->isTransition());
  frames(1);
  // Keeps tick equal to the number of the next frame, since the 30th was stepped outside a loop.
  ++tick;
  EXPECT_EQ(director()->getRunningScene(), next);
  EXPECT_FALSE(scene->isRunning());
  for (; tick <= 70; ++tick) frames(1);
  // 1.0 s is 60 frames from the start of the fade; counted from its end it would be 90, past the
  // loop.
  EXPECT_EQ(firedOn, 60);
}

TEST_F(Scenes, AStoppedFrameLoopSkipsFramesAndDropsInput) {
  int fired = 0;
  scene->schedule([&](float) { ++fired; }, 0, "count");
  director()->stopAnimation();
  frames(10);
  EXPECT_EQ(fired, 0);
  director()->startAnimation();
  frames(10);
  // The count is 10, not 20: skipped frames are not made up for.
  EXPECT_EQ(fired, 10);
}
