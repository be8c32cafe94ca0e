#pragma once
// Plays a parsed replay into the running game: before each frame, every event whose time has come is
// delivered (drags are spread over the frames they last). Touches go in as window pixels; named controls
// are resolved when their time comes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event_dispatcher.h"
#include "program/replay.h"

class ReplayPlayer {
 public:
  struct Driver {
    std::function<void(eng::EventDispatcher::TouchPhase, eng::Vec2 windowPx)> touch;
    std::function<void()> keyBack;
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

  /// Delivers what is due at the start of the frame at game time `now`; an error "FILE:LINE: reason".
  [[nodiscard]] std::optional<std::string> beforeFrame(double now);
  [[nodiscard]] bool ended() const { return ended_; }
  [[nodiscard]] bool finished() const { return next_ >= events_.size(); }

 private:
  std::optional<std::string> deliver(const ReplayEvent& e);
  std::vector<ReplayEvent> events_;
  std::string file_;
  Driver driver_;
  std::size_t next_ = 0;
  bool ended_ = false;
};
