// The fixed-step clock: real time in, whole logic steps out, with the cap on a frame's steps and the gap.
#include "engine/platform/step_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double kStep = 1.0 / 60.0;

// The steps due at each of a run of real times (the first starts the clock).
std::vector<int> stepsAt(const std::vector<double>& times, eng::StepClock clock = eng::StepClock{}) {
  // The clock comes in by value, so each run advances a copy of its own and cases cannot leak a
  // remainder into one another.
  std::vector<int> out;
  for (double t : times) out.push_back(clock.due(t, kStep, true));
  return out;
}

TEST(StepClock, RealTimeBecomesWholeStepsAndTheRemainderCarriesOver) {
  struct Case {
    const char* name;
    std::vector<double> times;
    std::vector<int> want;
  };
  // Of the 10 second stall a quarter second counts, which is 15 steps; five run and ten are
  // dropped, so the next kStep yields 1, not a backlog. When time steps from 5 back to 4, nothing
  // is added but 4 becomes the new reference, so 4 + kStep gives one step.
  const Case cases[] = {
      {"one frame, one step", {0, kStep, 2 * kStep, 3 * kStep}, {0, 1, 1, 1}},
      {"half steps add up", {0, kStep / 2, kStep, 1.5 * kStep, 2 * kStep}, {0, 0, 1, 0, 1}},
      {"a slow frame catches up", {0, 3 * kStep, 3.5 * kStep}, {0, 3, 0}},
      {"a fast display runs a step every other frame", {0, 0.01, 0.02, 0.03, 0.04}, {0, 0, 1, 0, 1}},
      {"more than five steps due: five, the rest dropped", {0, 8 * kStep, 8.5 * kStep}, {0, 5, 0}},
      {"a stall counts as a quarter second", {0, 10.0, 10.0 + kStep}, {0, 5, 1}},
      {"time going back counts as none", {5, 4, 4 + kStep}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stepsAt(c.times), c.want);
  }
}

TEST(StepClock, TheCapAndTheGapAreSettable) {
  EXPECT_EQ(stepsAt({0, 8 * kStep}, eng::StepClock(10)), (std::vector<int>{0, 8}));
  // Half of the one-second gap counts: 0.5 s at 60 steps a second is 30, well under the cap of
  // 100.
  EXPECT_EQ(stepsAt({0, 1.0}, eng::StepClock(100, 0.5)), (std::vector<int>{0, 30}));
}

TEST(StepClock, TimeWhileStoppedIsNotGameTime) {
  eng::StepClock clock;
  clock.start(0);
  EXPECT_EQ(clock.due(kStep / 2, kStep, true), 0);
  EXPECT_GT(clock.pending(), 0);
  EXPECT_EQ(clock.due(3 * kStep, kStep, false), 0);
  EXPECT_EQ(clock.pending(), 0) << "what was counted before the stop is forgotten too";
  // The stopped call still moved the reference time to 3 * kStep, so one step is due here instead
  // of the several since the last running call.
  EXPECT_EQ(clock.due(4 * kStep, kStep, true), 1);
}

TEST(StepClock, TheFirstFrameStartsTheClock) {
  eng::StepClock clock;
  EXPECT_FALSE(clock.started());
  EXPECT_EQ(clock.due(100.0, kStep, true), 0) << "nothing is owed for the time before the first frame";
  EXPECT_TRUE(clock.started());
  EXPECT_EQ(clock.due(100.0 + kStep, kStep, true), 1);
}

}  // namespace
