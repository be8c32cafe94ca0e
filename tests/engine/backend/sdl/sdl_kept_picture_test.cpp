// A window whose buffers are swapped away when presented draws its frames into a kept picture, only where
// they changed, and shows it whole (the cases in kept_picture_cases.h, here on SDL's software renderer
// over the dummy video driver; sdl_gl_test.cpp runs them on OpenGL).
// The platform's side: an uncovered window is shown again without drawing, and the statistics are drawn
// over the window, never into the kept picture.
#include "engine/backend/sdl/sdl_platform.h"
#include "kept_picture_cases.h"

using namespace eng;
using namespace sdltest;
using namespace sdltest::kept;

namespace {

INSTANTIATE_TEST_SUITE_P(Software, WindowPicture, ::testing::Values(kSoftware), testsupport::ParamName());
INSTANTIATE_TEST_SUITE_P(Software, WindowSpans, ::testing::Values(kSoftware), testsupport::ParamName());
INSTANTIATE_TEST_SUITE_P(Software, WindowSpanChange, ::testing::ValuesIn(spanCases(kSoftware)),
                         testsupport::ParamName());
// The offscreen driver's EGL surface keeps the size it was made with: resizes are the software window's.
class WindowPictureResized : public WindowPicture {};

TEST_P(WindowPictureResized, AfterAResizeTheFrameIsWholeAtTheNewSizeThenInPartAgain) {
  SDL_SetWindowSize(view_->window(), 150, 130);
  SDL_PumpEvents();  // the renderer learns the window's new size from its events
  view_->syncPixelSize();
  renderer().resetCounters();
  const std::vector<Uint32> resized = shown();
  EXPECT_EQ(renderer().counters().wholeFrames, 1u);
  EXPECT_EQ(resized.size(), 150u * 130u);
  balls_.high->setPosition({50, 50});
  const auto [changed, whole] = changedThenWhole();
  EXPECT_EQ(part_.partFrames, 1u);
  EXPECT_EQ(differing(changed, whole), 0u);
}

INSTANTIATE_TEST_SUITE_P(Software, WindowPictureResized, ::testing::Values(kSoftware), testsupport::ParamName());

// The desktop platform over the dummy drivers, drawing only what changed into a kept picture. The software
// renderer's window keeps its surface after a present, so what the window shows can be read back.
class KeptWindow : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SdlPlatformOptions o;
    o.window.width = 120;
    o.window.height = 100;
    o.storePath = tmp_.file("store.sqlite");
    o.assetsDir = tmp_.path();
    o.assetMarker = "";
    o.writableDir = tmp_.path();
    o.redrawOnlyChanges = true;
    o.keepPicture = true;
    o.stepsPerFrame = 1;
    platform_ = std::make_unique<SdlPlatform>(o);
    std::string error;
    ASSERT_TRUE(platform_->start(&error)) << error;
    Director* d = Director::getInstance();
    d->view()->setDesignSize(120, 100, FitPolicy::ExactFit);
    scene_ = Scene::create();
    d->runWithScene(scene_);
    balls_ = ballSceneOfFiles(tmp_, scene_);
    platform_->input().pump(platform_->window());  // whatever the window itself queued on opening
    frame();
    frame();  // the window shows the scene, nothing more to draw
  }
  void TearDown() override {
    platform_.reset();
    EngineTest::TearDown();
  }
  void frame() { ASSERT_TRUE(platform_->runFrame({})); }
  SdlRenderer& renderer() { return platform_->window()->graphics().sdlRenderer(); }
  std::vector<Uint32> onWindow() { return windowPixels(platform_->window()->graphics().sdl()); }
  // The frame drawn whole, as the window would show it without statistics.
  std::vector<Uint32> wholeFrame() {
    renderer().setRedrawOnlyChanges(false);
    Director::getInstance()->drawScene();
    renderer().showKeptPicture();
    std::vector<Uint32> px = onWindow();
    renderer().setRedrawOnlyChanges(true);
    return px;
  }
  static void push(Uint32 type, Uint8 windowEvent = 0, SDL_Keycode key = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = windowEvent;
    if (type == SDL_KEYDOWN) e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }

  TempDir tmp_;
  std::unique_ptr<SdlPlatform> platform_;
  Scene* scene_ = nullptr;
  BallScene balls_;
};

TEST_F(KeptWindow, AStillFrameIsNotPresentedAndAnUncoveredWindowIsShownAgainWithoutDrawing) {
  const long shown = platform_->framesShown();
  frame();
  EXPECT_EQ(platform_->framesShown(), shown) << "a still frame was presented";
  renderer().resetCounters();
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED);
  frame();
  EXPECT_EQ(platform_->framesShown(), shown + 1);
  EXPECT_EQ(renderer().counters().wholeFrames + renderer().counters().partFrames, 0u) << "drawn again";
  const std::vector<Uint32> exposed = onWindow();
  EXPECT_EQ(differing(exposed, wholeFrame()), 0u);
}

TEST_F(KeptWindow, StatisticsAreDrawnOverTheWindowNeverIntoTheKeptPicture) {
  const std::vector<Uint32> plain = onWindow();
  push(SDL_KEYDOWN, 0, SDLK_F3);
  const long shown = platform_->framesShown();
  frame();
  EXPECT_EQ(platform_->framesShown(), shown + 1) << "switching them on shows the window";
  const std::vector<Uint32> withStats = onWindow();
  EXPECT_GT(differing(withStats, plain), 0u) << "no statistics on the window";
  // A change drawn in part under the statistics: the picture kept is the whole frame without them.
  balls_.high->setPosition({50, 50});
  frame();
  EXPECT_EQ(renderer().counters().partFrames, 1u);
  push(SDL_KEYDOWN, 0, SDLK_F3);
  frame();
  EXPECT_EQ(differing(onWindow(), wholeFrame()), 0u) << "the statistics stayed in the picture";
}

TEST_F(KeptWindow, AResizedWindowShowsTheWholeFrameAtItsNewSize) {
  SDL_SetWindowSize(platform_->window()->window(), 90, 140);
  renderer().resetCounters();
  frame();  // takes in the resize
  EXPECT_EQ(renderer().counters().wholeFrames, 1u);
  const std::vector<Uint32> resized = onWindow();
  EXPECT_EQ(resized.size(), 90u * 140u);
  EXPECT_EQ(differing(resized, wholeFrame()), 0u);
}

TEST_F(KeptWindow, WaitingTakesInputAsItComes) {
  int keys = 0;
  platform_->observer = [&](const InputEvent& e) { keys += e.kind == InputEvent::Kind::Key; };
  SDL_Event e{};
  e.type = SDL_KEYUP;
  e.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&e);
  platform_->waitForNextFrame();
  EXPECT_EQ(keys, 1) << "the key waited for the next frame's pump";
}

}  // namespace
