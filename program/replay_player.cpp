#include "program/replay_player.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kFrame = 1.0 / 60.0;
// Recorded times are printed with limited digits; a hair of slack keeps them on their frame.
constexpr double kSlack = 1e-6;

// A drag becomes a press, a move on every frame it lasts, and a release, each at its own time.
std::vector<ReplayEvent> expandDrags(const std::vector<ReplayEvent>& in) {
  struct Keyed {
    ReplayEvent e;
    std::size_t order;
  };
  std::vector<Keyed> out;
  std::size_t order = 0;
  for (const ReplayEvent& e : in) {
    if (e.kind != ReplayEvent::Kind::Drag) {
      out.push_back({e, order++});
      continue;
    }
    const long frames = std::max(1L, std::lround(e.seconds / kFrame));
    ReplayEvent p = e;
    p.kind = ReplayEvent::Kind::Press;
    out.push_back({p, order++});
    for (long i = 1; i <= frames; ++i) {
      ReplayEvent m = e;
      m.kind = i == frames ? ReplayEvent::Kind::Release : ReplayEvent::Kind::Move;
      const float t = static_cast<float>(i) / static_cast<float>(frames);
      m.time = e.time + static_cast<double>(i) * kFrame;
      m.x = e.x + (e.x2 - e.x) * t;
      m.y = e.y + (e.y2 - e.y) * t;
      if (i == frames) {
        ReplayEvent last = m;
        last.kind = ReplayEvent::Kind::Move;
        out.push_back({last, order++});
      }
      out.push_back({m, order++});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Keyed& a, const Keyed& b) {
    if (a.e.time != b.e.time) return a.e.time < b.e.time;
    return a.order < b.order;
  });
  std::vector<ReplayEvent> events;
  events.reserve(out.size());
  for (auto& k : out) events.push_back(k.e);
  return events;
}
}  // namespace

ReplayPlayer::ReplayPlayer(std::vector<ReplayEvent> events, std::string fileName, Driver driver)
    : events_(expandDrags(events)), file_(std::move(fileName)), driver_(std::move(driver)) {}

std::optional<std::string> ReplayPlayer::beforeFrame(double now) {
  while (!ended_ && next_ < events_.size() && events_[next_].time <= now + kSlack) {
    const ReplayEvent e = events_[next_++];
    if (auto err = deliver(e)) return err;
  }
  return std::nullopt;
}

std::optional<std::string> ReplayPlayer::deliver(const ReplayEvent& e) {
  using Phase = eng::EventDispatcher::TouchPhase;
  auto at = [&](const std::string& why) { return file_ + ":" + std::to_string(e.line) + ": " + why; };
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
    case ReplayEvent::Kind::Drag: break;  // expanded at construction
    case ReplayEvent::Kind::KeyBack: driver_.keyBack(); break;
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
