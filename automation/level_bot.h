#pragma once
// The level bot: plays the real game through the scenario harness the way a patient player would. From the
// home screen it taps Play and the level's button (scrolling the level select screen by drags when the
// button is out of view), closes every interstitial by its X, and wins each level by tapping tubes with the
// solver's moves, worked out from the board as it stands once the level takes input. It waits for input to
// come back after every tap and taps Next on every level complete popup once that popup takes input.
//
// It never uses skip, and it checks what it relies on as it goes: each lift and drop did what the move
// meant, the popup comes up over a won board (every tube but the spare ones complete) and names the level
// just won, and the next level's play screen follows. The first thing that does not hold stops the run
// with a fault that says where and what the game showed.
//
// Nothing is drawn except the optional screenshots, so a whole game costs only the frames the game's own
// timings need (input locks, moves, the popup delay).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "automation/game_harness.h"

class PlayArea;

namespace bot {

/// The last level a player can reach: 335 is the last on the level select screen, and its Next starts 336.
inline constexpr int kLastLevel = 336;

struct LevelBotOptions {
  int from = 1;             ///< 1..335: the level chosen on the level select screen
  int to = kLastLevel;      ///< from..336
  std::uint64_t seed = 1;   ///< seeds the game's random deals
  std::string shotsDir;     ///< when set, a screenshot of every won level just before Next (level-NNN.png)
  double inputLimit = 5.0;  ///< seconds of game time the bot waits for input, a popup or a screen
};

/// One won level.
struct LevelRecord {
  int level = 0;
  int tubes = 0;
  int moves = 0;           ///< moves tapped (a lift and a drop each)
  double gameSeconds = 0;  ///< from the level taking input to the tap on Next
};

struct LevelBotResult {
  int levelsWon = 0;
  long movesTapped = 0;
  int interstitialsClosed = 0;
  int screenshots = 0;
  double gameSeconds = 0;  ///< game time of the run
  long frames = 0;         ///< frames run (game time at 60 frames per second)
  double wallSeconds = 0;  ///< of run(); runLevelBot() adds the harness's making and launch
  int levelOpen = 0;       ///< "LevelOpen" in the store at the end
  std::vector<LevelRecord> levels;
  std::string fault;  ///< empty when every level of the range was won
  [[nodiscard]] bool ok() const { return fault.empty(); }
};

/// Harness options for a bot run: the seed, and for a run from level N > 1 a store as a player who has
/// just opened level N has it (everything else as on a first run).
[[nodiscard]] GameHarness::Options harnessOptionsFor(const LevelBotOptions& options);

class LevelBot {
 public:
  /// The harness must have been made with harnessOptionsFor(options) and launched; the bot owns nothing.
  LevelBot(GameHarness& harness, LevelBotOptions options);

  /// Called after every won level (after Next was tapped), e.g. for progress output.
  std::function<void(const LevelRecord&)> onLevelWon;

  /// Plays the whole range; stops at the first fault.
  LevelBotResult run();

 private:
  struct Fault {
    std::string what;
  };

  void toLevelSelect();
  void chooseLevel(int level);
  void scrollIntoView(const std::string& control);
  void waitForLevel(int level, double notBefore);
  LevelRecord winLevel(int level);
  void tapTube(int tube);
  void closeInterstitial();
  void tapOrFail(const std::string& control);
  void waitForInputOrFail(const std::string& doing);

  [[noreturn]] void fail(const std::string& what) const;
  [[nodiscard]] std::string state() const;
  [[nodiscard]] PlayArea* play() const;

  GameHarness& h_;
  LevelBotOptions o_;
  LevelBotResult r_;
  int current_ = 0;  // level being played, for fault reports
};

/// Makes a fresh harness (temporary store) for `options` and runs the bot on it.
LevelBotResult runLevelBot(const LevelBotOptions& options,
                           const std::function<void(const LevelRecord&)>& onLevelWon = {});

}  // namespace bot
