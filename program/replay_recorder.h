#pragma once
// Writes the input of a run in the replay format, stamped with the time of the session's clock at the tick
// that takes it in (session_clock.h), so `--replay` of the file plays the same run again, tick for tick,
// across a background too. Each event goes to the file as it comes, so a long run keeps nothing in memory
// and a run that dies leaves what it had recorded; without a file nothing is kept at all.
#include <fstream>
#include <string>

#include "engine/core/event_dispatcher.h"
#include "program/replay.h"

class ReplayRecorder {
 public:
  /// Starts the file at `path` (replacing it); false when it cannot be written.
  bool open(const std::string& path);
  [[nodiscard]] bool recording() const { return out_.is_open(); }

  void touch(double time, eng::EventDispatcher::TouchPhase phase, eng::Vec2 windowPx);
  /// A key the game is given (engine code), as `key NAME`.
  void key(double time, int keyCode);
  /// A gamepad button, as `pad NAME`.
  void pad(double time, int button);
  void adReward(double time);
  void adClose(double time);
  void background(double time);
  void foreground(double time);
  /// Writes the final `end` at `endTime` and closes the file; false when it was not opened or any write
  /// to it failed.
  bool finish(double endTime);

 private:
  void add(ReplayEvent::Kind k, double time, eng::Vec2 p = {}, int code = 0);
  std::ofstream out_;
};
