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

// The ball scene's images written into `folder`, its sprites added to `scene`.
inline BallScene ballSceneOfFiles(const TempDir& folder, Scene* scene) {
  return makeBallScene([&folder](const std::string& n, int w, int h, auto c) { writePng(folder.file(n), w, h, c); },
                       [scene](const std::string& n, Vec2 at) {
                         Sprite* s = Sprite::create(n);
                         s->setPosition(at);
                         scene->addChild(s);
                         return s;
                       });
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

inline const Driver& driverOf(const Driver& d) { return d; }

// A 120 × 100 window over the ball scene, its frames kept and drawn only where they changed, on the
// renderer that driverOf(the test's parameter) names.
template <class Param>
class WindowPictureOf : public EngineTest, public ::testing::WithParamInterface<Param> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const Driver& driver = driverOf(this->GetParam());
    setenv("SDL_VIDEODRIVER", driver.videoDriver, 1);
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
    ASSERT_STREQ(info.name, driver.renderer) << "SDL made another renderer than the one under test";
    view_->setDesignSize(120, 100, FitPolicy::ExactFit);
    Director* d = Director::getInstance();
    d->setView(std::move(v));
    d->setGraphics(&view_->graphics());
    scene_ = Scene::create();
    d->runWithScene(scene_);
    balls_ = ballSceneOfFiles(tmp_, scene_);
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

using WindowPicture = WindowPictureOf<Driver>;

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

// Counts the times the director asks it to draw; draws a small opaque square.
class DrawingCounter : public Node {
 public:
  DrawingCounter() { setContentSize({6, 6}); }
  void draw(Renderer& r, const Affine& m, std::uint8_t o) override {
    ++draws;
    r.fillRect(m, getContentSize(), {30, 200, 90, o});
  }
  int draws = 0;
};

// Over the ball scene, subtrees of their own: group A (two balls and a turned one) that the changes
// reach into, group B (a ball, a turned ball, a counter) that they never touch, and two clipped groups.
// Whatever is put down again from the last frame where it should have been drawn anew, or put down with
// the wrong clip, vertices or order, shows against the frame drawn whole.
struct SpanScene {
  Node* groupA = nullptr;
  Node* groupB = nullptr;
  Sprite* a1 = nullptr;
  Sprite* a2 = nullptr;
  Sprite* turnedA = nullptr;
  Sprite* b1 = nullptr;
  Sprite* turnedB = nullptr;
  DrawingCounter* counter = nullptr;
  ClipNode* clip1 = nullptr;
  ClipNode* clip2 = nullptr;

  static constexpr Color3B kTint{90, 200, 255};
  static constexpr std::uint8_t kFaded = 120;

  static Sprite* ball(Node* parent, Vec2 at) {
    Sprite* s = Sprite::create("ball.png");
    s->setPosition(at);
    parent->addChild(s);
    return s;
  }
  static Node* group(Node* scene) {
    Node* g = Node::create();
    scene->addChild(g);
    return g;
  }
  static ClipNode* clipGroup(Node* scene, Vec2 at) {
    auto* c = createAutoreleased<ClipNode>();
    c->setContentSize({22, 22});
    c->setPosition(at);
    scene->addChild(c);
    return c;
  }
  explicit SpanScene(Node* scene) {
    groupA = group(scene);
    a1 = ball(groupA, {70, 30});
    a2 = ball(groupA, {76, 36});
    turnedA = ball(groupA, {20, 80});
    turnedA->setRotation(30);
    groupB = group(scene);
    b1 = ball(groupB, {95, 20});
    turnedB = ball(groupB, {30, 84});  // over turnedA: its draws come after turnedA's
    turnedB->setRotation(20);
    counter = createAutoreleased<DrawingCounter>();
    counter->setPosition({100, 60});
    groupB->addChild(counter);
    clip1 = clipGroup(scene, {60, 55});
    ball(clip1, {10, 10});
    clip2 = clipGroup(scene, {85, 55});
    ball(clip2, {12, 8});
  }
};

// The span scene over the window; the tinted and faded looks of the changes below were shown before
// (a software window draws a look from a copy of its own once it has settled, and the frame drawn whole
// after a change must come from the same copies as the frame drawn in part).
template <class Param>
class WindowSpansOf : public WindowPictureOf<Param> {
 protected:
  void SetUp() override {
    WindowPictureOf<Param>::SetUp();
    spans_ = std::make_unique<SpanScene>(this->scene_);
    const auto settle = [this] {
      this->shown();
      this->shown();
      this->shown();
    };
    settle();
    spans_->a1->setColor(SpanScene::kTint);
    settle();
    spans_->a1->setColor({255, 255, 255});
    spans_->groupA->setOpacity(SpanScene::kFaded);
    settle();
    spans_->groupA->setOpacity(255);
    settle();
  }
  std::unique_ptr<SpanScene> spans_;
};

using WindowSpans = WindowSpansOf<Driver>;

struct SpanChange {
  const char* name;
  void (*apply)(SpanScene& s);
};

inline const SpanChange kSpanChanges[] = {
    {"a ball moved below its group",
     [](SpanScene& s) {
       s.a1->setPosition({66, 40});
     }},
    {"a ball raised over its sibling", [](SpanScene& s) { s.a1->setLocalZOrder(4); }},
    {"a ball taken out of its group", [](SpanScene& s) { s.a2->removeFromParent(); }},
    {"a ball added to a group",
     [](SpanScene& s) {
       SpanScene::ball(s.groupA, {50, 20});
     }},
    {"a group faded, its balls with it", [](SpanScene& s) { s.groupA->setOpacity(SpanScene::kFaded); }},
    {"a ball tinted below its group", [](SpanScene& s) { s.a1->setColor(SpanScene::kTint); }},
    {"a group moved",
     [](SpanScene& s) {
       s.groupA->setPosition({-8, 5});
     }},
    {"a ball put over everything", [](SpanScene& s) { s.a1->setGlobalZOrder(3); }},
    {"a turned ball turned on", [](SpanScene& s) { s.turnedA->setRotation(45); }},
    {"a turned ball hidden before one unchanged", [](SpanScene& s) { s.turnedA->setVisible(false); }},
    {"a clipped group hidden before one unchanged", [](SpanScene& s) { s.clip1->setVisible(false); }},
    {"a clip narrowed over its unchanged ball",
     [](SpanScene& s) {
       s.clip2->setContentSize({14, 22});
     }},
};

// A change on a renderer.
struct SpanCase {
  std::string name;
  Driver driver;
  SpanChange change;
};
inline const Driver& driverOf(const SpanCase& c) { return c.driver; }
inline std::vector<SpanCase> spanCases(const Driver& d) {
  std::vector<SpanCase> cases;
  for (const SpanChange& c : kSpanChanges) cases.push_back({c.name, d, c});
  return cases;
}

using WindowSpanChange = WindowSpansOf<SpanCase>;

TEST_P(WindowSpanChange, OnlyWhatChangedIsAskedToDrawAndTheFrameIsTheWholeOne) {
  const int draws = spans_->counter->draws;
  GetParam().change.apply(*spans_);
  const auto [changed, whole] = changedThenWhole();
  EXPECT_EQ(part_.partFrames, 1u);
  EXPECT_EQ(differing(changed, whole), 0u) << "pixels that differ from a whole redraw";
  EXPECT_GT(part_.repeated, 0u) << "nothing was put down again";
  EXPECT_EQ(spans_->counter->draws, draws + 1)
      << "a subtree that did not change was asked to draw (once is the whole frame)";
}

TEST_P(WindowSpans, AChangeInASubtreeAsksItToDrawAgainAndNoOther) {
  SpanScene& s = *spans_;
  const int draws = s.counter->draws;
  s.a1->setPosition({60, 30});
  shown();
  EXPECT_EQ(s.counter->draws, draws);
  s.counter->setPosition({98, 58});
  shown();
  EXPECT_EQ(s.counter->draws, draws + 1) << "the moved node was not drawn again";
  s.b1->setPosition({94, 22});
  shown();
  EXPECT_EQ(s.counter->draws, draws + 1) << "a sibling's change asked it to draw";
  s.groupB->setOpacity(200);
  shown();
  EXPECT_EQ(s.counter->draws, draws + 2) << "its group's fade did not reach it";
}

TEST_P(WindowSpans, AnOverlayThatDidNotChangeIsPutDownAgainUnasked) {
  int calls = 0;
  Director* d = Director::getInstance();
  d->setOverlayDrawer(3, [&calls](Renderer& r) {
    ++calls;
    r.fillRect(Affine{1, 0, 0, 1, 5, 5}, {40, 10}, {200, 40, 40, 180});
  });
  shown();
  ASSERT_EQ(calls, 1);
  spans_->a1->setPosition({20, 10});  // under the overlay's strip
  const auto [moved, whole] = changedThenWhole();
  EXPECT_EQ(calls, 2) << "put down again in the frame drawn in part, asked to draw only for the whole one";
  EXPECT_EQ(differing(moved, whole), 0u);
  renderer().setRedrawOnlyChanges(true);
  shown();
  const int before = calls;
  spans_->a1->setPosition({24, 12});
  shown();
  EXPECT_EQ(calls, before) << "an unchanged overlay was asked to draw";
  overlayChanged();
  shown();
  EXPECT_EQ(calls, before + 1) << "a changed overlay was not asked to draw";
  d->setOverlayDrawer(3, nullptr);
}

TEST_P(WindowSpans, NothingIsPutDownAgainAfterATextureIsGone) {
  // A texture held by nothing but its sprite (the device's cache let go of it): gone with the sprite, its
  // address free for another.
  writePng(tmp_.file("own.png"), 12, 12, [](int x, int) { return SDL_Color{Uint8(20 * x), 90, 200, 255}; });
  Sprite* s = Sprite::createWithTexture(view_->graphics().loadTexture("own.png"));
  view_->graphics().clearCaches();
  s->setPosition({40, 70});
  spans_->groupB->addChild(s);
  shown();
  shown();
  s->removeFromParent();
  AutoreleasePool::drain();  // as at a frame's end: the sprite goes, and its texture with it
  renderer().resetCounters();
  spans_->a1->setPosition({64, 28});
  const auto [changed, whole] = changedThenWhole();
  EXPECT_EQ(part_.repeated, 0u) << "draws kept from before the texture went were put down again";
  EXPECT_EQ(differing(changed, whole), 0u);
}

TEST_P(WindowPicture, PicturesLostWithTheRenderersTargetsAreDrawnWholeAgain) {
  renderer().forgetKeptPicture();
  renderer().resetCounters();
  shown();
  EXPECT_EQ(renderer().counters().wholeFrames, 1u);
}

}  // namespace sdltest::kept
