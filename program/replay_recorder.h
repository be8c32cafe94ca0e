#pragma once
// Writes the input of a run in the replay format, stamped with the time of the session's clock at the tick
// that takes it in (session_clock.h), so `--replay` of the file plays the same run again, tick for tick,
// across a background too.
#include <string>
#include <vector>

#include "engine/core/event_dispatcher.h"
#include "program/replay.h"

class ReplayRecorder {
 public:
  void touch(double time, eng::EventDispatcher::TouchPhase phase, eng::Vec2 windowPx);
  void keyBack(double time);
  void adReward(double time);
  void adClose(double time);
  void background(double time);
  void foreground(double time);
  /// Writes every event and a final `end` at `endTime`; false when the file can't be written.
  bool write(const std::string& path, double endTime) const;

 private:
  void add(ReplayEvent::Kind k, double time, eng::Vec2 p = {});
  std::vector<ReplayEvent> events_;
};
