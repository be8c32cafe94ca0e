#pragma once
// The cases of a window whose frames are kept and drawn only where they changed, for any renderer: each
// suite that includes this instantiates them for its own (sdl_kept_picture_test.cpp: SDL's software
// renderer; sdl_gl_test.cpp: OpenGL).
#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "ball_scene.h"
#include "engine/backend/sdl/sdl_window_view.h"
#include "engine/core/scene.h"
#include "render_fixture.h"
#include "tests/support/param_name.h"

namespace sdltest::kept {

using namespace eng;
using namespace sdltest;

// The window's pixels as they are now (before a present), ARGB, row after row.
inline std::vector<Uint32> windowPixels(SDL_Renderer* r) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  std::vector<Uint32> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4), 0) << SDL_GetError();
  return px;
}

inline std::size_t differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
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

inline const Driver kSoftware{"software", "dummy", "software"};
inline const Driver kOpenGl{"opengl", "offscreen", "opengl"};

// A 120 × 100 window over the ball scene, its frames kept and drawn only where they changed.
class WindowPicture : public EngineTest, public ::testing::WithParamInterface<Driver> {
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
    view_->setDesignSize(120, 100, FitPolicy::ExactFit);
    Director* d = Director::getInstance();
    d->setView(std::move(v));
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

TEST_P(WindowPicture, EachChangeIsDrawnOnlyWhereItChangedAndTheShownFrameIsTheWholeOne) {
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

TEST_P(WindowPicture, AStillFrameIsNeitherWalkedNorDrawnAndTheWindowStillShowsIt) {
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

TEST_P(WindowPicture, PicturesLostWithTheRenderersTargetsAreDrawnWholeAgain) {
  renderer().forgetKeptPicture();
  renderer().resetCounters();
  shown();
  EXPECT_EQ(renderer().counters().wholeFrames, 1u);
}

}  // namespace sdltest::kept
