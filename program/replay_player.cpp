/*
 * Turns a list of timed events into calls on the driver's callbacks, one tick at a time. Due ticks
 * are computed once up front, and a cursor then walks the events in order, so each is delivered at
 * most once. A drag outlives its event: delivery sends the press and queues it, and later ticks
 * send its moves and release. An error goes back to the caller as text, with the cursor already
 * past the failing event.
 */
#include "program/replay_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

ReplayPlayer::ReplayPlayer(std::vector<ReplayEvent> events, std::string fileName, Driver driver)
    : events_(std::move(events)), file_(std::move(fileName)), driver_(std::move(driver)) {
  due_.reserve(events_.size());
  for (const ReplayEvent& e : events_) due_.push_back(session_clock::tickAtOrAfter(e.time));
}

std::optional<std::string> ReplayPlayer::beforeFrame(session_clock::Tick tick) {
  // Drags begun on earlier ticks come first: they stand before every event still waiting in the file.
  stepDrags(tick);
  // `<=` also catches events that share a tick. Testing ended_ on each pass means an event placed
  // after `end` on the same tick is not delivered.
  while (!ended_ && next_ < events_.size() && due_[next_] <= tick) {
    const ReplayEvent& e = events_[next_++];
    if (auto err = deliver(e, tick)) return err;
  }
  return std::nullopt;
}

void ReplayPlayer::stepDrags(session_clock::Tick tick) {
  using Phase = eng::EventDispatcher::TouchPhase;
  for (const Drag& d : drags_) {
    const session_clock::Tick i = tick - d.start;
    if (i < 1) continue;
    const ReplayEvent& e = d.event;
    // t reaches 1 on the last tick. For a drag from y 800 to 300 over 18 ticks, i = 9 gives t =
    // 0.5 and y = 550.
    const float t = static_cast<float>(static_cast<double>(i) / static_cast<double>(d.ticks));
    const eng::Vec2 at{e.x + (e.x2 - e.x) * t, e.y + (e.y2 - e.y) * t};
    driver_.touch(Phase::Moved, at);
    // The release needs i to equal the length exactly, while the erase below takes anything past
    // it, so a skipped last tick would lose the release.
    if (i == d.ticks) driver_.touch(Phase::Ended, at);
  }
  std::erase_if(drags_, [tick](const Drag& d) { return tick - d.start >= d.ticks; });
}

std::optional<std::string> ReplayPlayer::deliver(const ReplayEvent& e, session_clock::Tick tick) {
  using Phase = eng::EventDispatcher::TouchPhase;
  auto at = [&](const std::string& why) { return file_ + ":" + std::to_string(e.line) + ": " + why; };
  if (eng::logs(eng::LogLevel::Debug))
    eng::logDebugf("replay: %s:%d: %s", file_.c_str(), e.line, formatReplayEvent(e).c_str());
  switch (e.kind) {
    case ReplayEvent::Kind::Tap:
      driver_.touch(Phase::Began, {e.x, e.y});
      driver_.touch(Phase::Ended, {e.x, e.y});
      break;
    case ReplayEvent::Kind::TapControl: {
      std::string why;
      const auto c = driver_.controlCentre(e.text, why);
      if (!c) return at(why);
      driver_.touch(Phase::Began, *c);
      driver_.touch(Phase::Ended, *c);
      break;
    }
    case ReplayEvent::Kind::Press: driver_.touch(Phase::Began, {e.x, e.y}); break;
    case ReplayEvent::Kind::Move: driver_.touch(Phase::Moved, {e.x, e.y}); break;
    case ReplayEvent::Kind::Release: driver_.touch(Phase::Ended, {e.x, e.y}); break;
    case ReplayEvent::Kind::Drag: {
      driver_.touch(Phase::Began, {e.x, e.y});
      const auto ticks = static_cast<session_clock::Tick>(std::llround(e.seconds * session_clock::kTicksPerSecond));
      // At least one tick, so a drag of 0 seconds still gets its move and release on the next
      // tick. One of 0.3 s pressed at tick 120 lasts 18 ticks and is released at tick 138.
      drags_.push_back({e, tick, std::max<session_clock::Tick>(1, ticks)});
      break;
    }
    case ReplayEvent::Kind::Key: driver_.key(e.code); break;
    case ReplayEvent::Kind::Pad: driver_.pad(e.code); break;
    case ReplayEvent::Kind::AdReward:
      if (!driver_.adReward()) return at("ad reward: no rewarded video on screen");
      break;
    case ReplayEvent::Kind::AdClose:
      if (!driver_.adClose()) return at("ad close: no full-screen ad on screen");
      break;
    case ReplayEvent::Kind::Background: driver_.background(); break;
    case ReplayEvent::Kind::Foreground: driver_.foreground(); break;
    case ReplayEvent::Kind::Dump:
      if (!driver_.dump(e.text)) return at("cannot write dump to " + e.text);
      break;
    case ReplayEvent::Kind::Shot:
      if (!driver_.shot(e.text)) return at("cannot write screenshot to " + e.text);
      break;
    case ReplayEvent::Kind::End: ended_ = true; break;
  }
  return std::nullopt;
}
