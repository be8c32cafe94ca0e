#pragma once
// An offscreen SDL renderer of a chosen size over a design frame, a scene to put sprites in, and the
// images the tests write for themselves.
#include <functional>
#include <memory>
#include <string>

#include "engine/backend/sdl/sdl_graphics.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/nodes/sprite.h"
#include "sdl_fixture.h"

namespace sdltest {

using namespace eng;

constexpr SDL_Color kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// Clips its children to its content rectangle.
class ClipNode : public Node {
 public:
  [[nodiscard]] bool clipsChildren() const override { return true; }
  [[nodiscard]] Rect clipRect() const override { return {0, 0, getContentSize().width, getContentSize().height}; }
};

class RenderTest : public EngineTest {
 protected:
  // A w × h pixel target showing a design frame of `design` (exact fit).
  void open(int w, int h, Size design) {
    std::string error;
    // Test images by bare name from the temp folder; absolute names (fonts) as they are.
    g_ = SdlGraphics::createOffscreen(
        w, h, [this](const std::string& n) { return n.starts_with('/') ? n : tmp_.file(n); }, &error);
    ASSERT_NE(g_, nullptr) << error;
    auto v = std::make_unique<View>(Size{static_cast<float>(w), static_cast<float>(h)});
    v->setDesignSize(design.width, design.height, FitPolicy::ExactFit);
    Director::getInstance()->setView(std::move(v));
    Director::getInstance()->setGraphics(g_.get());
    scene_ = Scene::create();
    Director::getInstance()->runWithScene(scene_);
  }
  void TearDown() override {
    EngineTest::TearDown();
    g_.reset();
  }
  Sprite* sprite(const std::string& name, Vec2 pos, Node* parent = nullptr) {
    Sprite* s = Sprite::create(name);
    s->setPosition(pos);
    (parent ? parent : scene_)->addChild(s);
    return s;
  }
  void draw() { Director::getInstance()->drawScene(); }
  // Starts a frame by hand through the director's view, as the director's own frames start.
  static void beginFrame(SdlRenderer& r) {
    const Director* d = Director::getInstance();
    r.beginFrame(d->view(), d->time());
  }
  SDL_Color px(int x, int y) { return sdltest::pixelAt(g_->surface(), x, y); }
  void png(const std::string& name, int w, int h, const std::function<SDL_Color(int, int)>& c) {
    sdltest::writePng(tmp_.file(name), w, h, c);
  }
  void solid(const std::string& name, int w, int h, SDL_Color c) { sdltest::writeSolidPng(tmp_.file(name), w, h, c); }

  sdltest::TempDir tmp_;
  std::unique_ptr<SdlGraphics> g_;
  Scene* scene_ = nullptr;
};

}  // namespace sdltest
