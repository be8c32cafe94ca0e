#pragma once
// What every run of the program sets up around the game, whichever backend draws it: the simulated ad
// network, the desktop host methods, the state dump's sections, the application and its launch, and
// `--level`.
#include <functional>
#include <memory>

#include "platform/desktop/push_stand_in.h"
#include "program/options.h"

namespace eng {
class HostBridge;
}
class SimAdNetwork;
class GameApplication;

class GameSession {
 public:
  explicit GameSession(const ProgramOptions& options);
  ~GameSession();

  /// Registers the host methods; askQuit shows a prompt (or not, headless), quit ends the run.
  void installHost(eng::HostBridge& host, std::function<bool()> askQuit, std::function<void()> quit);
  /// Creates the application (the platform's entry hook) and returns it for the backend to launch.
  GameApplication& application();
  /// After launch: `--level N` goes straight to that level's play screen.
  void afterLaunch();
  [[nodiscard]] SimAdNetwork& ads() { return *ads_; }

 private:
  ProgramOptions options_;
  std::unique_ptr<SimAdNetwork> ads_;
  PushStandIn push_;
};
