#pragma once
// Plays a parsed replay into the running game: before each tick of the session's clock, every event due at
// that tick is delivered. A drag is a press, then a move on each tick it lasts and the release, made as it
// plays (a drag of any length costs nothing up front). Touches go in as window pixels; named controls are
// resolved when their time comes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event_dispatcher.h"
#include "program/replay.h"
#include "program/session_clock.h"

class ReplayPlayer {
 public:
  struct Driver {
    std::function<void(eng::EventDispatcher::TouchPhase, eng::Vec2 windowPx)> touch;
    std::function<void(int keyCode)> key;  // engine key code (keys.h)
    std::function<void(int button)> pad;   // gamepad button (keys.h)
    std::function<void()> background;
    std::function<void()> foreground;
    std::function<bool()> adReward;  // false: no rewarded video on screen
    std::function<bool()> adClose;   // false: no full-screen ad on screen
    std::function<bool(const std::string& path)> dump;
    std::function<bool(const std::string& path)> shot;
    /// The window-pixel centre of the named control, or an error saying why it can't be tapped.
    std::function<std::optional<eng::Vec2>(const std::string& name, std::string& why)> controlCentre;
  };

  ReplayPlayer(std::vector<ReplayEvent> events, std::string fileName, Driver driver);

  /// Delivers what is due at the start of tick `tick` (ticks come in order, none left out); an error
  /// "FILE:LINE: reason".
  [[nodiscard]] std::optional<std::string> beforeFrame(session_clock::Tick tick);
  [[nodiscard]] bool ended() const { return ended_; }
  /// Every event delivered and every drag released.
  [[nodiscard]] bool finished() const { return next_ >= events_.size() && drags_.empty(); }

 private:
  /// A drag under way: pressed at tick `start`, released `ticks` later.
  struct Drag {
    ReplayEvent event;
    session_clock::Tick start = 0;
    session_clock::Tick ticks = 1;
  };

  void stepDrags(session_clock::Tick tick);
  std::optional<std::string> deliver(const ReplayEvent& e, session_clock::Tick tick);
  std::vector<ReplayEvent> events_;
  std::vector<session_clock::Tick> due_;  // the tick each event is due at
  std::string file_;
  Driver driver_;
  std::size_t next_ = 0;
  std::vector<Drag> drags_;  // in the order they began
  bool ended_ = false;
};
