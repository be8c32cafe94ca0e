#pragma once
// A layer standing for the game in the input tests: it records the touches (phase and point in the
// view), the keys released and the wheel turns it receives; expectSeen compares the touches.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/event_dispatcher.h"
#include "engine/core/layer.h"
#include "engine/core/wheel.h"

namespace testsupport {

struct Seen {
  eng::EventDispatcher::TouchPhase phase;
  eng::Vec2 inView;
};

class RecordingLayer : public eng::Layer {
 public:
  using Phase = eng::EventDispatcher::TouchPhase;
  RecordingLayer() {
    setKeypadEnabled(true);
    auto t = std::make_shared<eng::TouchListener>();
    t->onTouchBegan = [this](eng::Touch& touch, eng::Event&) {
      seen.push_back({Phase::Began, touch.getLocationInView()});
      return true;
    };
    t->onTouchMoved = [this](eng::Touch& touch, eng::Event&) {
      seen.push_back({Phase::Moved, touch.getLocationInView()});
    };
    t->onTouchEnded = [this](eng::Touch& touch, eng::Event&) {
      seen.push_back({Phase::Ended, touch.getLocationInView()});
    };
    addTouchListener(t);
    auto w = std::make_shared<eng::WheelListener>();
    w->onWheel = [this](const eng::Wheel& wheel) {
      wheels.push_back(wheel);
      return true;
    };
    addWheelListener(w);
  }
  void onKeyReleased(int code, eng::Event*) override { keys.push_back(code); }
  std::vector<Seen> seen;
  std::vector<int> keys;
  std::vector<eng::Wheel> wheels;
};

inline void expectSeen(const std::vector<Seen>& seen, const std::vector<Seen>& want) {
  ASSERT_EQ(seen.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(seen[i].phase, want[i].phase) << i;
    EXPECT_FLOAT_EQ(seen[i].inView.x, want[i].inView.x) << i;
    EXPECT_FLOAT_EQ(seen[i].inView.y, want[i].inView.y) << i;
  }
}

}  // namespace testsupport
