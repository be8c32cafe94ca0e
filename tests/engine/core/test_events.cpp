/*
 * Checks who receives touches, key releases and wheel turns, in which order, and how view
 * coordinates map to the design frame. Input is queued on the dispatcher and delivered when a
 * frame is stepped. Listeners append to a string log, so one comparison covers both who was asked
 * and the order. The logs are held by reference and must outlive any delivery to those listeners.
 */
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/touch.h"

using namespace eng;
using Phase = EventDispatcher::TouchPhase;

namespace {
// Makes a touch listener that logs its calls under a name. The returned claim decides whether it
// also gets the end of the touch, and swallow matters only together with a claim.
std::shared_ptr<TouchListener> recorder(std::vector<std::string>& log, const std::string& name, bool claim,
                                        bool swallow) {
  auto l = std::make_shared<TouchListener>();
  l->swallowTouches = swallow;
  l->onTouchBegan = [&log, name, claim](Touch&, Event&) {
    log.push_back(name + ".began");
    return claim;
  };
  l->onTouchEnded = [&log, name](Touch&, Event&) { log.push_back(name + ".ended"); };
  return l;
}

// Logs each key release as "name:code". With switchOff set it turns its own keypad input off from
// inside the handler, which changes the set of receivers while releases are still being delivered.
class KeyLayer : public Layer {
 public:
  KeyLayer(std::vector<std::string>& log, std::string name, bool switchOff)
      : log_(log), name_(std::move(name)), off_(switchOff) {}
  void onKeyReleased(int code, Event*) override {
    log_.push_back(name_ + ":" + std::to_string(code));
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
  // These extra frames would bring out a touch that had been held back rather than dropped. The
  // second tap then shows that the listener itself works.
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
  // Both layers would claim the touch, so the silence of the lower one comes from the swallow
  // alone.
  tap({10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"above.began", "above.ended"}));
}

TEST_F(Events, ANonSwallowingOrUnclaimingListenerLetsTheTouchThrough) {
  struct Case {
    bool claim, swallow;
    std::vector<std::string> expected;
  };
  // In the first row both layers claim, so both see the end. In the second the upper one swallows
  // but does not claim, so the touch passes on and only the lower one sees it end.
  const Case cases[] = {
      {true, false, {"above.began", "below.began", "above.ended", "below.ended"}},
      {false, true, {"above.began", "below.began", "below.ended"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    Scene* s = Scene::create();
    director()->replaceScene(s);
    // The replacement takes effect at the end of this frame. Each case thus taps a new scene, and
    // the listeners of the last case, which refer to a log that no longer exists, are not asked.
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
  // The popup is a child of the screen with a high z-order, so it is drawn on top and hears the
  // key first. Hearing it does not use it up: the screen gets it too.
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
  // Both releases wait for the same frame. The handler for the first switches the layer off, so
  // the second must find it off.
  director()->getEventDispatcher().queueKeyReleased(6);
  director()->getEventDispatcher().queueKeyReleased(6);
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"screen:6"}));
  // Switched on again so that only the dispatcher's switch can stop the next key.
  screen->setKeypadEnabled(true);
  director()->getEventDispatcher().setEnabled(false);
  director()->getEventDispatcher().queueKeyReleased(6);
  frames(1);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(Events, TheViewMapsWindowPixelsToTheDesignFrameWithExactFit) {
  View v({576, 768});
  v.setDesignSize(768, 1024, FitPolicy::ExactFit);
  // Each axis scales by itself: 288 × 768 / 576 = 384 and 192 × 1024 / 768 = 256.
  const Vec2 p = v.windowToView({288, 192});
  EXPECT_FLOAT_EQ(p.x, 384.f);
  EXPECT_FLOAT_EQ(p.y, 256.f);
  View wide({1000, 500});
  wide.setDesignSize(768, 1024, FitPolicy::ExactFit);
  // Here the factors differ, 0.768 across and 2.048 down, and the far corner still meets the far
  // corner.
  const Vec2 q = wide.windowToView({1000, 500});
  EXPECT_FLOAT_EQ(q.x, 768.f);
  EXPECT_FLOAT_EQ(q.y, 1024.f);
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
  // Neither listener claims, so both are asked and no end is logged.
  a->addTouchListener(recorder(log, "a", false, false));
  b->addTouchListener(recorder(log, "b", false, false));
  tap({1, 1});
  EXPECT_EQ(log, (std::vector<std::string>{"a.began", "b.began"}));
}

namespace {
// A wheel listener that logs its turns (as "name:notches@x,y" in drawing coordinates) and takes them or not.
std::shared_ptr<WheelListener> wheelLogger(std::vector<std::string>& log, const std::string& name, bool take) {
  auto l = std::make_shared<WheelListener>();
  l->onWheel = [&log, name, take](const Wheel& w) {
    const Vec2 at = w.getLocation();
    log.push_back(name + ":" + std::to_string(static_cast<int>(w.notches)) + "@" +
                  std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y)));
    // Returning true ends the search for a taker; false passes the turn to the next listener
    // below.
    return take;
  };
  return l;
}
}  // namespace

TEST_F(Events, AWheelTurnIsDeliveredInTheNextFramesInputPhaseAtThePointer) {
  std::vector<std::string> log;
  Layer* l = Layer::create();
  scene->addChild(l);
  l->addWheelListener(wheelLogger(log, "grid", true));
  // View coordinates have the origin at the top left; listeners read drawing coordinates.
  director()->getEventDispatcher().queueWheel({100, 24}, 2);
  EXPECT_TRUE(log.empty()) << "queued, not delivered at once";
  frames(1);
  // The height is flipped: 1024 - 24 = 1000.
  EXPECT_EQ(log, (std::vector<std::string>{"grid:2@100,1000"}));
  frames(1);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(Events, AWheelTurnGoesTopMostFirstUntilOneTakesIt) {
  struct Case {
    const char* name;
    float belowGlobalZ;  // set: the layer added first draws on top, so it is asked first
    bool topTakes;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"the top one takes it", 0.f, true, {"above:-1@5,5"}},
      {"declined: the one below is asked", 0.f, false, {"above:-1@5,5", "below:-1@5,5"}},
      {"global z-order decides the top", 3.f, false, {"below:-1@5,5", "above:-1@5,5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    Layer* below = Layer::create();
    Layer* above = Layer::create();
    scene->addChild(below);
    scene->addChild(above);  // drawn later: asked first
    below->setGlobalZOrder(c.belowGlobalZ);
    const bool belowOnTop = c.belowGlobalZ != 0.f;
    // topTakes goes to whichever layer is asked first, and the other one would take the turn if
    // asked. In the last row the lower layer is on top and declines, so the upper one logs second.
    below->addWheelListener(wheelLogger(log, "below", belowOnTop ? c.topTakes : true));
    above->addWheelListener(wheelLogger(log, "above", belowOnTop ? true : c.topTakes));
    director()->getEventDispatcher().queueWheel(director()->designToView({5, 5}), -1);
    frames(1);
    EXPECT_EQ(log, c.want);
    // Takes the layers out with their listeners before the log of this pass goes out of scope.
    scene->removeAllChildren();
  }
}

TEST_F(Events, AWheelTurnSkipsSwitchedOffAndLeftListenersAndIgnoresTheTouchSwitch) {
  std::vector<std::string> log;
  Layer* gone = Layer::create();
  Layer* off = Layer::create();
  Layer* on = Layer::create();
  // Added first, so it lies under the other two. Both of those would take the turn if asked, which
  // makes a single "on" entry proof that they were skipped.
  scene->addChild(on);
  scene->addChild(off);
  scene->addChild(gone);
  gone->addWheelListener(wheelLogger(log, "gone", true));
  auto offListener = wheelLogger(log, "off", true);
  offListener->enabled = false;
  off->addWheelListener(offListener);
  on->addWheelListener(wheelLogger(log, "on", true));
  // Keeps the layer and its listener alive after the removal, so it stays silent because it left
  // the tree, not because it was destroyed.
  RefPtr<Layer> keep(gone);
  gone->removeFromParent();
  // The switch is the screens' lock on touches and keys; the wheel only ever scrolled, and still does.
  director()->getEventDispatcher().setEnabled(false);
  director()->getEventDispatcher().queueWheel(director()->designToView({5, 5}), 1);
  frames(1);
  director()->getEventDispatcher().setEnabled(true);
  EXPECT_EQ(log, (std::vector<std::string>{"on:1@5,5"}));
}
