#include "engine/platform/step_clock.h"

#include <algorithm>
#include <cmath>

namespace eng {

StepClock::StepClock(int maxSteps, double maxGap) : maxSteps_(std::max(1, maxSteps)), maxGap_(maxGap) {}

void StepClock::start(double now) {
  started_ = true;
  last_ = now;
  pending_ = 0;
}

int StepClock::due(double now, double step, bool running) {
  if (!started_) start(now);
  const double elapsed = std::clamp(now - last_, 0.0, maxGap_);
  last_ = now;
  if (!running || step <= 0) {
    pending_ = 0;
    return 0;
  }
  pending_ += elapsed;
  // A hair of slack so that time made of exact steps is never one step short through rounding.
  int steps = static_cast<int>(std::floor(pending_ / step + 1e-6));
  if (steps > maxSteps_) {
    steps = maxSteps_;
    pending_ = 0;
  } else {
    pending_ = std::max(0.0, pending_ - steps * step);
  }
  return steps;
}

}  // namespace eng
