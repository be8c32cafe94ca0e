// The input entry maps window pixels through the view it is handed, whatever view the director shows.
#include "engine/platform/platform_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/touch.h"
#include "engine/core/view.h"

namespace {

using namespace eng;

TEST(PlatformInput, TouchesMapThroughTheViewItIsHandedNotTheDirectors) {
  Director::reset();
  Director* d = Director::getInstance();
  // The director shows a view of one pixel a unit; the input is handed others.
  d->setView(std::make_unique<View>(Size{768, 1024}));
  d->view()->setDesignSize(768, 1024, FitPolicy::ExactFit);
  Scene* scene = Scene::create();
  std::vector<Vec2> began;
  auto listener = std::make_shared<TouchListener>();
  listener->onTouchBegan = [&](Touch& t, Event&) {
    began.push_back(t.getLocationInView());
    return true;
  };
  scene->addTouchListener(listener);
  d->runWithScene(scene);

  View half(Size{384, 512});
  half.setDesignSize(768, 1024, FitPolicy::ExactFit);
  View phone(Size{1000, 1024});  // a 576 x 1024 screen from x = 212, the rest background
  phone.setDesignSize(768, 1024, FitPolicy::ExactFit);
  phone.setScreenAspect(9 / 16.f);
  struct Case {
    const char* name;
    View* view;
    Vec2 px;
    std::optional<Vec2> inView;  // none: the touch goes nowhere
  };
  const Case cases[] = {
      {"half size: two units a pixel", &half, {100, 100}, Vec2{200, 200}},
      {"no view: taken as view points", nullptr, {100, 100}, Vec2{100, 100}},
      {"on the phone's screen", &phone, {212 + 288, 512}, Vec2{384, 512}},
      {"beside the phone's screen", &phone, {100, 512}, std::nullopt},
  };
  PlatformInput input;
  for (const Case& c : cases) {
    began.clear();
    input.setView(c.view);
    input.press(c.px);
    input.release(c.px);
    d->stepFrame(1.0 / 60);
    if (!c.inView) {
      EXPECT_TRUE(began.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(began.size(), 1u) << c.name;
    EXPECT_FLOAT_EQ(began[0].x, c.inView->x) << c.name;
    EXPECT_FLOAT_EQ(began[0].y, c.inView->y) << c.name;
  }
  input.setView(nullptr);
  Director::reset();
}

}  // namespace
