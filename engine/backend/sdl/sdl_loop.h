#pragma once
// The desktop frame loop: reads input, accumulates real time and steps the director at its fixed
// animation interval (1/60 s) as often as that time asks for, at most maxStepsPerFrame times (a longer
// stall is dropped rather than caught up), then draws the latest state once, the statistics over it when
// they are on, presents, and sleeps to the frame rate. Game time therefore only ever advances in whole
// fixed steps, so the same input at the same game times gives the same game.
#include <functional>

namespace eng {

class SdlInput;
class SdlWindowView;

struct SdlLoopOptions {
  /// Upper bound on logic steps per shown frame.
  int maxStepsPerFrame = 5;
  /// Shown frames per second the loop sleeps to.
  double framesPerSecond = 60;
  /// Called before each logic step with the game time about to be stepped from (replays feed input here).
  std::function<void(double gameTime)> beforeStep;
  /// Asked once per shown frame; false ends the loop.
  std::function<bool()> keepRunning;
};

/// Runs frames until the window is closed (input.pump() is false) or keepRunning() says no. Returns the
/// number of frames shown.
long runSdlLoop(SdlWindowView& view, SdlInput& input, const SdlLoopOptions& options = {});

}  // namespace eng
