/*
 * Drives the event dispatcher through a live scene and compares the order of entries in a log with
 * the expected one. Listeners and key layers write to a log owned by the test, while taps and
 * queued key releases supply the input. Whatever is drawn on top is asked first; a listener that
 * claims a touch also gets its end, and only a claim combined with swallowing keeps the touch from
 * those below. Key releases wait in a queue until a frame runs. A separate test checks how the
 * view converts between window pixels and design coordinates.
 */
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/touch.h"

using namespace eng;
using Phase = EventDispatcher::TouchPhase;

namespace {
std::shared_ptr<TouchListener> recorder(std::vector<std::string>& log, std::string name, bool claim, bool swallow) {
  // The callbacks keep a reference to the log but their own copy of the name, so the log must
  // outlive the listener.
  auto l = std::make_shared<TouchListener>();
  l->swallowTouches = swallow;
  l->onTouchBegan = [&log, name, claim](Touch&, Event&) {
    log.push_back(name + ".began");
    return claim;
  };
  l->onTouchEnded = [&log, name](Touch&, Event&) { log.push_back(name + ".ended"); };
  return l;
}

class KeyLayer : public Layer {
 public:
  KeyLayer(std::vector<std::string>& log, std::string name, bool switchOff) : log_(log), name_(std::move(name)), off_(switchOff) {}
  void onKeyReleased(int code, Event*) override {
    log_.push_back(name_ + ":" + std::to_string(code));
    // Switching off from inside the callback lets a test see whether a second release, already
    // queued, still arrives.
    if (off_) setKeypadEnabled(false);
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
  bool off_;
};
}  // namespace

class Events : public CoreFixture {};

TEST_F(Events, WithTheDispatcherOffATapReachesNobodyAndIsNotDeliveredLater) {
  std::vector<std::string> log;
  Layer* l = Layer::create();
  scene->addChild(l);
  l->addTouchListener(recorder(log, "layer", true, false));
  director()->getEventDispatcher().setEnabled(false);
  tap({100, 100});
  director()->getEventDispatcher().setEnabled(true);
  // These frames give a touch that was held back, not dropped, the chance to show up in the log.
  frames(3);
  EXPECT_TRUE(log.empty());
  tap({100, 100});
  EXPECT_EQ(log, (std::vector<std::string>{"layer.began", "layer.ended"}));
}

TEST_F(Events, ASwallowingClaimOnTopKeepsTheTouchFromListenersBelow) {
  std::vector<std::string> log;
  Layer* below = Layer::create();
  Layer* above = Layer::create();
  scene->addChild(below);
  scene->addChild(above);  // drawn later: asked first
  below->addTouchListener(recorder(log, "below", true, false));
  above->addTouchListener(recorder(log, "above", true, true));
  tap({10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"above.began", "above.ended"}));
}

TEST_F(Events, ANonSwallowingOrUnclaimingListenerLetsTheTouchThrough) {
  struct Case {
    bool claim, swallow;
    std::vector<std::string> expected;
  };
  // Without a claim, swallowing has no effect: in the second case the upper layer gets no end and
  // the lower one still gets both calls.
  const Case cases[] = {
      {true, false, {"above.began", "below.began", "above.ended", "below.ended"}},
      {false, true, {"above.began", "below.began", "below.ended"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    // A new scene for each case keeps the previous case's listeners from hearing this tap.
    Scene* s = Scene::create();
    director()->replaceScene(s);
    frames(1);
    Layer* below = Layer::create();
    Layer* above = Layer::create();
    s->addChild(below);
    s->addChild(above);
    below->addTouchListener(recorder(log, "below", true, false));
    above->addTouchListener(recorder(log, "above", c.claim, c.swallow));
    tap({10, 10});
    EXPECT_EQ(log, c.expected);
  }
}

TEST_F(Events, AKeyReleaseReachesThePopupAndItsScreenPopupFirst) {
  std::vector<std::string> log;
  auto* screen = createAutoreleased<KeyLayer>(log, "screen", false);
  auto* popup = createAutoreleased<KeyLayer>(log, "popup", false);
  scene->addChild(screen);
  screen->addChild(popup, 1000000);
  screen->setKeypadEnabled(true);
  popup->setKeypadEnabled(true);
  director()->getEventDispatcher().queueKeyReleased(6);
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"popup:6", "screen:6"}));
}

TEST_F(Events, AListenerSwitchedOffIsSkippedAndTheGlobalSwitchDropsKeys) {
  std::vector<std::string> log;
  auto* screen = createAutoreleased<KeyLayer>(log, "screen", true);
  scene->addChild(screen);
  screen->setKeypadEnabled(true);
  director()->getEventDispatcher().queueKeyReleased(6);
  // Both releases are queued before the frame, but the first switches the layer off, so the second
  // must find no listener.
  director()->getEventDispatcher().queueKeyReleased(6);
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"screen:6"}));
  // The layer listens again, so only the dispatcher's own switch can explain the silence that
  // follows.
  screen->setKeypadEnabled(true);
  director()->getEventDispatcher().setEnabled(false);
  director()->getEventDispatcher().queueKeyReleased(6);
  frames(1);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(Events, TheViewMapsWindowPixelsToTheDesignFrameWithExactFit) {
  View v({576, 768});
  v.setDesignResolutionSize(768, 1024, ResolutionPolicy::ExactFit);
  // Each axis has its own scale and y is not flipped: 288 / 576 * 768 = 384 and 192 / 768 * 1024 =
  // 256.
  const Vec2 p = v.windowToView({288, 192});
  EXPECT_FLOAT_EQ(p.x, 384.f);
  EXPECT_FLOAT_EQ(p.y, 256.f);
  View wide({1000, 500});
  wide.setDesignResolutionSize(768, 1024, ResolutionPolicy::ExactFit);
  const Vec2 q = wide.windowToView({1000, 500});
  EXPECT_FLOAT_EQ(q.x, 768.f);
  EXPECT_FLOAT_EQ(q.y, 1024.f);
  // This direction does flip y: design y 0 lands at window y 500, the full window height.
  const Vec2 w = wide.designToWindow({0, 0});  // design bottom left = window bottom left
  EXPECT_FLOAT_EQ(w.x, 0.f);
  EXPECT_FLOAT_EQ(w.y, 500.f);
}

TEST_F(Events, TouchesReachTopMostFirstIncludingGlobalZOrder) {
  std::vector<std::string> log;
  Layer* a = Layer::create();
  Layer* b = Layer::create();
  scene->addChild(a);
  scene->addChild(b);
  a->setGlobalZOrder(3.0f);  // drawn over b despite being added first
  a->addTouchListener(recorder(log, "a", false, false));
  // Neither listener claims the touch, so both are asked and no end is logged.
  b->addTouchListener(recorder(log, "b", false, false));
  tap({1, 1});
  EXPECT_EQ(log, (std::vector<std::string>{"a.began", "b.began"}));
}
