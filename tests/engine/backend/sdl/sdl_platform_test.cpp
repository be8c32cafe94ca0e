// The desktop platform's frame on SDL's dummy drivers: real time counted into fixed logic steps, a frame
// drawn once after its steps, the hook that ends a run, and the window's close button.
#include "engine/backend/sdl/sdl_platform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/services/device.h"
#include "sdl_fixture.h"

using namespace eng;

namespace {

// Runs a real SdlPlatform frame by frame and compares what the Director counted with what the
// platform reports as shown. Each test gets a started platform with an empty scene running, then
// drives it through runFrame, whose optional hook is asked before each step and whose result says
// whether to go on. Steps come from real elapsed time, so the tests sleep to make steps due and
// mostly check bounds or matching counts. The vibration test instead steps and draws through the
// Director directly, so its timing is exact.
class SdlPlatformTest : public sdltest::EngineTest {
 protected:
  void SetUp() override {
    sdltest::EngineTest::SetUp();
    SdlPlatformOptions o;
    o.window.width = 300;
    o.window.height = 400;
    o.storePath = tmp_.file("store.sqlite");
    o.assetsDir = tmp_.path();
    o.assetMarker = "";
    o.writableDir = tmp_.path();
    platform_ = std::make_unique<SdlPlatform>(o);
    std::string error;
    ASSERT_TRUE(platform_->start(&error)) << error;
    Director::getInstance()->runWithScene(Scene::create());
    platform_->input().pump(platform_->window());  // whatever the window itself queued on opening
  }
  void TearDown() override {
    platform_.reset();
    sdltest::EngineTest::TearDown();
  }
  // Only queues the event; the platform meets it when the next runFrame reads SDL's queue.
  static void quit() {
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
  }

  // Declared before platform_, so it is destroyed after it: the store and asset paths lie in this
  // directory.
  sdltest::TempDir tmp_;
  std::unique_ptr<SdlPlatform> platform_;
};

TEST_F(SdlPlatformTest, TheFrameStepsInFixedStepsUntilAskedToStop) {
  std::vector<double> stepTimes;
  const auto hook = [&](double t) {
    stepTimes.push_back(t);
    return true;
  };
  for (int frames = 0; frames < 6; ++frames) {
    ASSERT_TRUE(platform_->runFrame(hook));
    platform_->waitForNextFrame();
  }
  EXPECT_EQ(platform_->framesShown(), 6);
  Director* d = Director::getInstance();
  // How many steps six frames take depends on the machine, so the hook's calls are matched to the
  // director's count, not to a fixed number.
  ASSERT_EQ(stepTimes.size(), d->frames());
  // Times count steps, not the wall clock: the third call gets 2/60, about 0.0333.
  for (std::size_t i = 0; i < stepTimes.size(); ++i) EXPECT_NEAR(stepTimes[i], i / 60.0, 1e-9);
  EXPECT_TRUE(d->isDrawEnabled());  // restored after the steps

  quit();
  EXPECT_FALSE(platform_->runFrame(hook));
  EXPECT_EQ(platform_->framesShown(), 6);
}

TEST_F(SdlPlatformTest, AStallRunsAtMostFiveStepsAndIsNotCaughtUpAfter) {
  ASSERT_TRUE(platform_->runFrame({}));  // starts the clock
  Director* d = Director::getInstance();
  const auto before = d->frames();
  // 400 ms is 24 steps at 60 a second; 5 run and the other 19 are dropped.
  SDL_Delay(400);  // far more than five steps' worth
  ASSERT_TRUE(platform_->runFrame({}));
  EXPECT_EQ(d->frames() - before, 5u);
  ASSERT_TRUE(platform_->runFrame({}));  // the rest was dropped: at most a step for the time since
  EXPECT_LE(d->frames() - before, 6u);
}

TEST_F(SdlPlatformTest, AHookThatSaysStopEndsTheFrameBeforeItsStep) {
  ASSERT_TRUE(platform_->runFrame({}));
  // 60 ms is about 3.6 steps; at least two must be due for the hook to be asked twice.
  SDL_Delay(60);  // a few steps due
  int asked = 0;
  const long shown = platform_->framesShown();
  Director* d = Director::getInstance();
  const auto before = d->frames();
  // The first call gives 1 < 2 and its step runs; the second gives 2 < 2, false, and ends the
  // frame.
  EXPECT_FALSE(platform_->runFrame([&](double) { return ++asked < 2; }));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(d->frames() - before, 1u) << "the step the hook stopped is not run";
  EXPECT_EQ(platform_->framesShown(), shown) << "nothing drawn after a stop";
}

TEST_F(SdlPlatformTest, NothingStepsWhileTheGameIsStoppedAndThatTimeIsNotMadeUpLater) {
  ASSERT_TRUE(platform_->runFrame({}));
  Director* d = Director::getInstance();
  d->stopAnimation();
  SDL_Delay(100);
  const auto before = d->frames();
  ASSERT_TRUE(platform_->runFrame([](double) { return true; }));
  EXPECT_EQ(d->frames(), before);
  d->startAnimation();
  ASSERT_TRUE(platform_->runFrame({}));
  // The 100 ms stopped were worth 6 steps, so making them up would exceed this bound.
  EXPECT_LE(d->frames() - before, 1u);
}

}  // namespace

namespace {

TEST_F(SdlPlatformTest, WithoutAMotorAVibrationShakesTheDrawnScreenForItsTimeAndTouchesStayPut) {
  View* view = Director::getInstance()->view();
  ASSERT_NE(view, nullptr);
  view->setDesignSize(768, 1024, FitPolicy::ExactFit);
  // In the 300 x 400 window this makes the screen 400 x 9/16 = 225 pixels wide, narrower than the
  // window.
  view->setScreenAspect(9.f / 16.f);
  auto* sdl = dynamic_cast<SdlGraphics*>(&platform_->graphics());
  ASSERT_NE(sdl, nullptr);
  // Draws first, because the renderer's screen rectangle is set when a frame begins; its x carries
  // the shake.
  auto drawnAt = [&] {
    Director::getInstance()->drawScene();
    return sdl->sdlRenderer().screen().x;
  };
  const int still = drawnAt();
  const Vec2 touch = view->windowToView({150, 200});
  platform_->device().vibrate(0.1f);  // SDL's dummy drivers have no haptic device
  EXPECT_EQ(platform_->device().vibrationCount(), 1u);
  std::vector<int> offsets;
  // Six steps of 1/60 span the vibration's 0.1 s.
  for (int i = 0; i < 6; ++i) {
    Director::getInstance()->stepFrame(1.0 / 60);
    offsets.push_back(drawnAt() - still);
    EXPECT_EQ(view->windowToView({150, 200}), touch) << "only the picture moves";
  }
  EXPECT_NE(*std::max_element(offsets.begin(), offsets.end()), 0);
  EXPECT_NE(*std::min_element(offsets.begin(), offsets.end()), 0) << "side to side";
  // Nine steps in all make 0.15 s, past the end of the vibration.
  for (int i = 0; i < 3; ++i) Director::getInstance()->stepFrame(1.0 / 60);
  EXPECT_EQ(drawnAt(), still) << "still again once the vibration's time is over";
}

}  // namespace
