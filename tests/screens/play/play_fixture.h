#pragma once
// A play screen under the scenario harness: start a level directly, tap tubes by their on-screen centre,
// and read the board back.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "automation/game_harness.h"
#include "engine/core/director.h"
#include "screens/play/play_area.h"
#include "shell/globals.h"

namespace eng {
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
}  // namespace eng

class PlayFixture : public ::testing::Test {
 protected:
  explicit PlayFixture(const GameHarness::Options& options = {}) : harness_(std::make_unique<GameHarness>(options)) {}

  GameHarness& harness() { return *harness_; }

  /// Runs a new play screen of `level` and waits for its input lock to end.
  PlayArea* startLevel(int level) {
    SelectedLevel = level;
    eng::Director::getInstance()->replaceScene(PlayArea::createScene());
    harness().step();
    EXPECT_TRUE(harness().waitForInput());
    PlayArea* play = harness().screen<PlayArea>();
    EXPECT_NE(play, nullptr);
    return play;
  }

  PlayArea* play() { return harness().screen<PlayArea>(); }

  /// Taps the centre of tube t as it stands on screen.
  void tapTube(int t) {
    const eng::Vec2 c = harness().controlCentre("tube:" + std::to_string(t));
    ASSERT_GE(c.x, 0.f) << "tube " << t << " not on screen";
    harness().tap(c.x, c.y);
  }

  /// Frames from the one just run until input is back on (the frame of the tap counts as the first).
  int framesUntilInput(int limit = 60) {
    int frames = 1;
    while (!harness().inputEnabled() && frames < limit) {
      harness().step();
      ++frames;
    }
    return frames;
  }

  /// Taps tube t and waits until input is back.
  void tapTubeAndWait(int t) {
    tapTube(t);
    harness().waitForInput();
  }

  /// Ball ids of tube t, bottom to top.
  std::vector<int> tube(int t) {
    std::vector<int> ids;
    for (int s = 1; s <= PlayArea::kSlots; ++s)
      if (int b = play()->tubeGridAt(t, s)) ids.push_back(b);
    return ids;
  }

  /// Colours of tube t, bottom to top.
  std::vector<int> colours(int t) {
    std::vector<int> out;
    for (int b : tube(t)) out.push_back(play()->colourOf(b));
    return out;
  }

  std::vector<int> dealOrder() {
    std::vector<int> out;
    for (int j = 1; j <= play()->getBallCount(); ++j) out.push_back(play()->dealOrderAt(j));
    return out;
  }

  std::unique_ptr<GameHarness> harness_;
};
