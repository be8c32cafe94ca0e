#pragma once
// Session: one run of the game over a platform, the same whichever platform it is (a window, headless, a
// browser page). It sets up everything around the game: the seeded random sources, the simulated
// ad network (installed as the game's ad service, drawn over the game and given touches first), the push
// stand-in, the desktop host methods (the quit prompt asks the platform), the state dump's sections, the replay player
// and the recorder of the run's input; then it launches the application (and starts `--level` through the
// screen navigator).
//
// The run is a step function, so a loop, a headless clock or a browser's frame callback can drive it:
//     Session session(options, replay, platform);
//     while (session.step()) platform.waitForNextFrame();
//     return session.finish();
// Before each logic step the replay delivers what is due; the run ends at the replay's `end` (or after
// its last line where nobody can play on), at `--until`, when the game quits, at a replay error, or when
// the platform closes. The replay, --until and --record count the session's clock (session_clock.h),
// which keeps running while the game is in the background.
//
// Ownership: owns the ad network, the push stand-in, the replay player and recorder; the platform is the caller's,
// started before and outliving the session. The destructor tears the game down (scenes, the ad service, the
// application) before the ad network goes.
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/platform.h"
#include "platform/desktop/push_stand_in.h"
#include "platform/desktop/quit_prompt.h"
#include "program/options.h"
#include "program/replay.h"
#include "program/replay_player.h"
#include "program/replay_recorder.h"
#include "program/session_clock.h"

class GameApplication;
class SimAdNetwork;

class Session {
 public:
  /// Sets the run up on `platform` (already started); `replay` is the parsed --replay, if any.
  Session(const ProgramOptions& options, const std::optional<ParsedReplay>& replay, eng::Platform& platform);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// Creates the application, runs its launch on the platform, then `--level N` goes straight to that
  /// level's play screen. The first step() does it when it was not done before.
  void launch();
  /// One frame of the platform; false once the run should end.
  bool step();
  /// Writes --record and --dump; returns the exit status: 2 after a replay error, 1 when a file could
  /// not be written or a value the game wrote is not on disk, else 0.
  int finish();

  /// Writes the state dump now ("-" = stdout); false when it cannot be written.
  bool writeDump(const std::string& path) const;
  [[nodiscard]] eng::Platform& platform() { return platform_; }
  [[nodiscard]] SimAdNetwork& ads() { return *ads_; }
  [[nodiscard]] bool launched() const { return app_ != nullptr; }
  /// Ticks of the session's clock so far: the next step to run is this one.
  [[nodiscard]] session_clock::Tick ticks() const { return ticks_; }

 private:
  /// The hook before each logic step: the replay's due input, then whether the run goes on (and the
  /// session's clock with it).
  bool beforeStep();
  [[nodiscard]] double sessionSeconds() const { return session_clock::secondsOfTick(ticks_); }
  bool stop();
  void installHost();
  void record(const eng::InputEvent& e);
  [[nodiscard]] ReplayPlayer::Driver replayDriver();

  ProgramOptions options_;
  eng::Platform& platform_;
  std::unique_ptr<SimAdNetwork> ads_;
  PushStandIn push_;
  QuitPrompt quitPrompt_;
  ReplayRecorder recorder_;
  std::optional<ReplayPlayer> player_;
  GameApplication* app_ = nullptr;
  session_clock::Tick ticks_ = 0;
  std::optional<session_clock::Tick> untilTick_;
  bool quit_ = false;
  bool over_ = false;
  int status_ = 0;
};
