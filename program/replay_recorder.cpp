#include "program/replay_recorder.h"

#include <fstream>

void ReplayRecorder::add(ReplayEvent::Kind k, double time, eng::Vec2 p) {
  ReplayEvent e;
  e.kind = k;
  e.time = time;
  e.x = p.x;
  e.y = p.y;
  events_.push_back(e);
}

void ReplayRecorder::touch(double time, eng::EventDispatcher::TouchPhase phase, eng::Vec2 p) {
  using Phase = eng::EventDispatcher::TouchPhase;
  add(phase == Phase::Began ? ReplayEvent::Kind::Press : phase == Phase::Moved ? ReplayEvent::Kind::Move
                                                                                : ReplayEvent::Kind::Release,
      time, p);
}

void ReplayRecorder::keyBack(double time) { add(ReplayEvent::Kind::KeyBack, time); }
void ReplayRecorder::adReward(double time) { add(ReplayEvent::Kind::AdReward, time); }
void ReplayRecorder::adClose(double time) { add(ReplayEvent::Kind::AdClose, time); }
void ReplayRecorder::background(double time) { add(ReplayEvent::Kind::Background, time); }
void ReplayRecorder::foreground(double time) { add(ReplayEvent::Kind::Foreground, time); }

bool ReplayRecorder::write(const std::string& path, double endTime) const {
  std::ofstream out(path);
  if (!out) return false;
  out << "# recorded by marblesort --record\n";
  for (const ReplayEvent& e : events_) out << formatReplayEvent(e) << "\n";
  ReplayEvent end;
  end.time = endTime;
  out << formatReplayEvent(end) << "\n";
  return static_cast<bool>(out);
}
