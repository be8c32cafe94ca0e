#pragma once
// A director with a 768 × 1024 view, a fake graphics device (images of given sizes, text 0.6 × size per
// character by size) whose renderer records what is drawn, and a running scene. Frames step at 1/60 s;
// touches are given in drawing coordinates (origin bottom left) and queued for the next frame.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/nodes/texture_cache.h"

namespace nodes_test {

using Phase = eng::EventDispatcher::TouchPhase;

struct DrawCall {
  std::string source;
  eng::Affine toWorld;
  eng::Size size;
  eng::Color4B color;
  eng::BlendMode blend;
};

class RecordingRenderer : public eng::Renderer {
 public:
  void beginFrame(const eng::View*, double) override {
    draws.clear();
    clips.clear();
  }
  void drawTexture(const eng::Texture& tex, const eng::Affine& toWorld, eng::Size size, eng::Color4B color,
                   eng::BlendMode blend) override {
    draws.push_back({tex.source, toWorld, size, color, blend});
  }
  void fillRect(const eng::Affine&, eng::Size, eng::Color4B) override {}
  void pushClip(const eng::Rect& r) override { clips.push_back(r); }
  void popClip() override {}
  void endFrame() override {}

  /// Draw calls of the last frame showing `source`.
  [[nodiscard]] std::vector<DrawCall> drawsOf(const std::string& source) const {
    std::vector<DrawCall> out;
    for (const DrawCall& d : draws)
      if (d.source == source) out.push_back(d);
    return out;
  }

  std::vector<DrawCall> draws;
  std::vector<eng::Rect> clips;
};

class FakeGraphics : public eng::GraphicsDevice {
 public:
  struct Image {
    int w, h;
    bool opaque;
  };
  eng::RefPtr<eng::Texture> loadTexture(const std::string& name) override {
    ++loads;
    auto it = images.find(name);
    auto t = it == images.end() ? eng::make<eng::Texture>(0, 0, false)
                                : eng::make<eng::Texture>(it->second.w, it->second.h, it->second.opaque);
    t->source = name;
    return t;
  }
  eng::RefPtr<eng::Texture> renderText(const std::string& text, const eng::TextStyle& style) override {
    ++textRenders;
    const int w = static_cast<int>(std::lround(0.6 * style.size * static_cast<double>(text.size())));
    auto t = eng::make<eng::Texture>(w, static_cast<int>(std::lround(style.size)), false);
    t->source = "text:" + text;
    return t;
  }
  eng::Renderer* renderer() override { return &recorder; }

  std::map<std::string, Image> images;
  int loads = 0;
  int textRenders = 0;
  RecordingRenderer recorder;
};

class NodesTest : public ::testing::Test {
 protected:
  static constexpr float kWinW = 768, kWinH = 1024;

  void SetUp() override {
    eng::Director* d = eng::Director::getInstance();
    d->setView(std::make_unique<eng::View>(eng::Size{kWinW, kWinH}));
    d->view()->setDesignSize(kWinW, kWinH, eng::FitPolicy::ExactFit);
    d->setGraphics(&gfx);
    eng::TextureCache::getInstance().clear();
    catchAllBegan = 0;
    scene = eng::Scene::create();
    d->runWithScene(scene);
  }

  void TearDown() override {
    eng::Director::reset();
    eng::TextureCache::getInstance().clear();
  }

  static void frames(int n = 1) {
    for (int i = 0; i < n; ++i) eng::Director::getInstance()->stepFrame(1.0 / 60);
  }

  /// Queues a touch at a point in drawing coordinates and runs the frame that delivers it.
  static void touch(Phase phase, eng::Vec2 design) {
    eng::Director::getInstance()->getEventDispatcher().queueTouch(phase, {design.x, kWinH - design.y});
    frames();
  }

  static void tap(eng::Vec2 design) {
    touch(Phase::Began, design);
    touch(Phase::Ended, design);
  }

  /// A layer under everything that claims any touch, counting the ones it got.
  void addCatchAllLayer() {
    auto* layer = eng::Layer::create();
    auto l = std::make_shared<eng::TouchListener>();
    l->onTouchBegan = [this](eng::Touch&, eng::Event&) {
      ++catchAllBegan;
      return true;
    };
    layer->addTouchListener(l);
    scene->addChild(layer, -10);
  }

  FakeGraphics gfx;
  eng::Scene* scene = nullptr;
  int catchAllBegan = 0;
};

}  // namespace nodes_test
