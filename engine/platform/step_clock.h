#pragma once
// StepClock: turns real time into fixed logic steps. A platform that shows frames at its own pace (a
// desktop window, a browser's frame callback) tells the clock the real time at each frame and runs as
// many fixed steps as the clock says are due. Game time therefore only ever advances in whole fixed steps,
// so the same input at the same game times gives the same game, at any frame rate.
//
// Two limits keep a slow or stalled machine playable rather than frantic: a gap between frames longer
// than maxGap (a debugger, a dragged window) counts as maxGap, and a frame runs at most maxSteps steps —
// the rest of a longer backlog is dropped, not caught up. Time that passes while the game is stopped (in
// the background) is not game time.
//
// Ownership: a value type; holds only its times.
namespace eng {

class StepClock {
 public:
  static constexpr int kMaxSteps = 5;
  static constexpr double kMaxGap = 0.25;

  explicit StepClock(int maxSteps = kMaxSteps, double maxGap = kMaxGap);

  /// Starts counting at real time `now` (seconds of any steady clock).
  void start(double now);
  [[nodiscard]] bool started() const { return started_; }
  /// The frame at real time `now`: the number of steps of `step` seconds due (0 when not `running`, and
  /// the time since the last frame is then forgotten). Starts the clock at `now` if it was not started.
  [[nodiscard]] int due(double now, double step, bool running);
  /// Real time counted but not yet stepped, in seconds.
  [[nodiscard]] double pending() const { return pending_; }

 private:
  int maxSteps_;
  double maxGap_;
  bool started_ = false;
  double last_ = 0;
  double pending_ = 0;
};

}  // namespace eng
