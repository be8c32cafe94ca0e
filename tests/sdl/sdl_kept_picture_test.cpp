// A window whose buffers are swapped away when presented draws its frames into a kept picture, only where
// they changed, and shows it whole: every frame drawn in part is, byte for byte, the frame drawn whole,
// also after a resize; a still frame is neither walked nor drawn. On SDL's software renderer (dummy video
// driver) and on OpenGL (Mesa, through the offscreen video driver's EGL).
// The platform's side: an uncovered window is shown again without drawing, and the statistics are drawn
// over the window, never into the kept picture.
#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "ball_scene.h"
#include "engine/backend/sdl/sdl_platform.h"
#include "engine/backend/sdl/sdl_window_view.h"
#include "engine/core/scene.h"
#include "render_fixture.h"
#include "tests/support/param_name.h"

using namespace eng;
using namespace sdltest;

namespace {

// The window's pixels as they are now (before a present), ARGB, row after row.
std::vector<Uint32> windowPixels(SDL_Renderer* r) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  std::vector<Uint32> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4), 0) << SDL_GetError();
  return px;
}

std::size_t differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xffffff) != (b[i] & 0xffffff);
  return n;
}

// Counts the times the director asks it to draw.
class CountingNode : public Node {
 public:
  void draw(Renderer&, const Affine&, std::uint8_t) override { ++draws; }
  int draws = 0;
};

struct Driver {
  const char* name;
  const char* videoDriver;
  const char* renderer;  // what SDL must have made
};

const Driver kDrivers[] = {
    {"software", "dummy", "software"},
    {"opengl", "offscreen", "opengl"},
};

// A 120 × 100 window over the ball scene, its frames kept and drawn only where they changed.
class KeptPicture : public EngineTest, public ::testing::WithParamInterface<Driver> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setenv("SDL_VIDEODRIVER", GetParam().videoDriver, 1);
    SdlWindowOptions o;
    o.width = 120;
    o.height = 100;
    o.resolve = [this](const std::string& n) { return tmp_.file(n); };
    std::string error;
    auto v = SdlWindowView::open(o, &error);
    ASSERT_NE(v, nullptr) << error;
    view_ = v.get();
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(view_->graphics().sdl(), &info), 0);
    ASSERT_STREQ(info.name, GetParam().renderer) << "SDL made another renderer than the one under test";
    view_->setDesignResolutionSize(120, 100, ResolutionPolicy::ExactFit);
    Director* d = Director::getInstance();
    d->setOpenGLView(std::move(v));
    d->setGraphics(&view_->graphics());
    scene_ = Scene::create();
    d->runWithScene(scene_);
    balls_ = makeBallScene([this](const std::string& n, int w, int h, auto c) { writePng(tmp_.file(n), w, h, c); },
                           [this](const std::string& n, Vec2 at) {
                             Sprite* s = Sprite::create(n);
                             s->setPosition(at);
                             scene_->addChild(s);
                             return s;
                           });
    renderer().setKeepPicture(true);
    renderer().setRedrawOnlyChanges(true);
    shown();  // the first frame is whole: nothing was kept before it
  }
  void TearDown() override {
    EngineTest::TearDown();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  SdlRenderer& renderer() { return view_->graphics().sdlRenderer(); }
  // Draws the next frame and shows it as the platform does: the window's picture, before it is presented.
  std::vector<Uint32> shown() {
    Director::getInstance()->drawScene();
    EXPECT_TRUE(renderer().showKeptPicture());
    std::vector<Uint32> px = windowPixels(view_->graphics().sdl());
    view_->present();
    return px;
  }
  // The next frame drawn only where it changed, then the same frame drawn whole.
  std::pair<std::vector<Uint32>, std::vector<Uint32>> changedThenWhole() {
    renderer().resetCounters();
    std::vector<Uint32> changed = shown();
    part_ = renderer().counters();
    renderer().setRedrawOnlyChanges(false);
    return {changed, shown()};
  }

  TempDir tmp_;
  SdlWindowView* view_ = nullptr;
  Scene* scene_ = nullptr;
  BallScene balls_;
  SdlRenderer::Counters part_;
};

// The offscreen driver's EGL surface keeps the size it was made with: resizes are the software window's.
class KeptPictureResized : public KeptPicture {};

TEST_P(KeptPicture, EachChangeIsDrawnOnlyWhereItChangedAndTheShownFrameIsTheWholeOne) {
  for (const BallChange& c : kBallChanges) {
    SCOPED_TRACE(c.name);
    c.apply(balls_);
    const auto [changed, whole] = changedThenWhole();
    EXPECT_EQ(part_.partFrames, 1u);
    EXPECT_EQ(part_.wholeFrames, 0u);
    EXPECT_LT(part_.pixels, 120u * 100u) << "drew all of the screen";
    EXPECT_EQ(differing(changed, whole), 0u) << "pixels that differ from a whole redraw";
    renderer().setRedrawOnlyChanges(true);
    shown();  // whole again (turned back on), the base for the next change
  }
}

TEST_P(KeptPicture, AStillFrameIsNeitherWalkedNorDrawnAndTheWindowStillShowsIt) {
  auto* counter = createAutoreleased<CountingNode>();
  scene_->addChild(counter);
  const std::vector<Uint32> before = shown();
  const int drawsBefore = counter->draws;
  renderer().resetCounters();
  const std::vector<Uint32> still = shown();
  EXPECT_FALSE(renderer().lastFrameDrawn());
  EXPECT_EQ(renderer().counters().unchangedFrames, 1u);
  EXPECT_EQ(renderer().counters().pixels, 0u);
  EXPECT_EQ(counter->draws, drawsBefore) << "the scene was walked";
  EXPECT_EQ(differing(still, before), 0u);
  balls_.high->setPosition({30, 60});
  shown();
  EXPECT_EQ(renderer().counters().partFrames, 1u);
  EXPECT_EQ(counter->draws, drawsBefore + 1);
}

TEST_P(KeptPictureResized, AfterAResizeTheFrameIsWholeAtTheNewSizeThenInPartAgain) {
  SDL_SetWindowSize(view_->window(), 150, 130);
  SDL_PumpEvents();  // the renderer learns the window's new size from its events
  view_->syncFrameSize();
  renderer().resetCounters();
  const std::vector<Uint32> resized = shown();
  EXPECT_EQ(renderer().counters().wholeFrames, 1u);
  EXPECT_EQ(resized.size(), 150u * 130u);
  balls_.high->setPosition({50, 50});
  const auto [changed, whole] = changedThenWhole();
  EXPECT_EQ(part_.partFrames, 1u);
  EXPECT_EQ(differing(changed, whole), 0u);
}

TEST_P(KeptPicture, PicturesLostWithTheRenderersTargetsAreDrawnWholeAgain) {
  renderer().forgetKeptPicture();
  renderer().resetCounters();
  shown();
  EXPECT_EQ(renderer().counters().wholeFrames, 1u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, KeptPicture, ::testing::ValuesIn(kDrivers), testsupport::ParamName());
INSTANTIATE_TEST_SUITE_P(Drivers, KeptPictureResized, ::testing::Values(kDrivers[0]), testsupport::ParamName());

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
    d->getOpenGLView()->setDesignResolutionSize(120, 100, ResolutionPolicy::ExactFit);
    scene_ = Scene::create();
    d->runWithScene(scene_);
    balls_ = makeBallScene([this](const std::string& n, int w, int h, auto c) { writePng(tmp_.file(n), w, h, c); },
                           [this](const std::string& n, Vec2 at) {
                             Sprite* s = Sprite::create(n);
                             s->setPosition(at);
                             scene_->addChild(s);
                             return s;
                           });
    platform_->input().pump();  // whatever the window itself queued on opening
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
