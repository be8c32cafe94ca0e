#pragma once
// A director with a 768 × 1024 exact-fit view running one empty scene, stepped at 1/60 s.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"

class CoreFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    director()->setView(std::make_unique<eng::View>(eng::Size{768, 1024}));
    director()->view()->setDesignSize(768, 1024, eng::FitPolicy::ExactFit);
    scene = eng::Scene::create();
    director()->runWithScene(scene);
  }
  void TearDown() override { eng::Director::reset(); }

  static eng::Director* director() { return eng::Director::getInstance(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) director()->stepFrame(kFrame);
  }
  /// A touch at a design point (origin bottom left), queued for the next frame.
  static void touch(eng::EventDispatcher::TouchPhase phase, eng::Vec2 design) {
    director()->getEventDispatcher().queueTouch(phase, director()->designToView(design));
  }
  void tap(eng::Vec2 design) {
    touch(eng::EventDispatcher::TouchPhase::Began, design);
    touch(eng::EventDispatcher::TouchPhase::Ended, design);
    frames(1);
  }

  eng::Scene* scene = nullptr;
};
