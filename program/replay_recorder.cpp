/*
 * Turns each input call into a ReplayEvent and appends it to the open file as one formatted line.
 * The calls funnel through add(), which does nothing while no file is open, so callers need not
 * check first. finish() adds the closing `end` line and reports on the whole run.
 */
#include "program/replay_recorder.h"

bool ReplayRecorder::open(const std::string& path) {
  out_.open(path);
  if (!out_) return false;
  out_ << "# recorded by marblesort --record\n";
  return static_cast<bool>(out_);
}

void ReplayRecorder::add(ReplayEvent::Kind k, double time, eng::Vec2 p, int code) {
  if (!out_.is_open()) return;
  ReplayEvent e;
  e.kind = k;
  e.time = time;
  e.x = p.x;
  e.y = p.y;
  e.code = code;
  out_ << formatReplayEvent(e) << "\n";
}

void ReplayRecorder::touch(double time, eng::EventDispatcher::TouchPhase phase, eng::Vec2 p) {
  using Phase = eng::EventDispatcher::TouchPhase;
  add(phase == Phase::Began   ? ReplayEvent::Kind::Press
      : phase == Phase::Moved ? ReplayEvent::Kind::Move
                              : ReplayEvent::Kind::Release,
      time, p);
}

void ReplayRecorder::key(double time, int keyCode) { add(ReplayEvent::Kind::Key, time, {}, keyCode); }
void ReplayRecorder::pad(double time, int button) { add(ReplayEvent::Kind::Pad, time, {}, button); }
void ReplayRecorder::adReward(double time) { add(ReplayEvent::Kind::AdReward, time); }
void ReplayRecorder::adClose(double time) { add(ReplayEvent::Kind::AdClose, time); }
void ReplayRecorder::background(double time) { add(ReplayEvent::Kind::Background, time); }
void ReplayRecorder::foreground(double time) { add(ReplayEvent::Kind::Foreground, time); }

bool ReplayRecorder::finish(double endTime) {
  if (!out_.is_open()) return false;
  ReplayEvent end;
  // The kind is left at its default, which is End.
  end.time = endTime;
  out_ << formatReplayEvent(end) << "\n";
  out_.close();
  // The stream's fail state is sticky, so a write that failed earlier still shows here, as does a
  // failed flush in close().
  return !out_.fail();
}
