#pragma once
// The real screens the frame benchmarks measure, each brought up through the scenario harness the way a
// player gets there (taps on the named controls, the fixed 1/60 s clock, seed 1), on the phone-shaped
// 576 × 1024 headless window. A state may also say what happens before each measured frame (a finger
// dragging the level list), so a run of frames is the same every time it is played.
#include <string>
#include <vector>

#include "automation/game_harness.h"

namespace bench {

struct ScreenState {
  const char* name;
  const char* what;
  /// Brings a freshly launched game to the state's first measured frame.
  void (*enter)(GameHarness& game);
  /// Called before measured frame i (input, say); may be null.
  void (*beforeFrame)(GameHarness& game, int i);
  /// Drawn as the desktop window draws: only where a frame changed, into a kept picture copied whole to
  /// the target when anything was drawn. The direct side then draws only the changed rectangle, and
  /// one whole copy.
  bool inPart = false;
};

/// Every measured state, in the order the tables show them.
[[nodiscard]] const std::vector<ScreenState>& screenStates();
/// The state of that name; null when there is none.
[[nodiscard]] const ScreenState* findScreenState(const std::string& name);

/// The window the screens are measured on: the phone's screen exactly.
constexpr float kWindowW = 576, kWindowH = 1024;

/// A harness on the measuring window with a fresh store, not launched yet.
[[nodiscard]] GameHarness::Options harnessOptions();

}  // namespace bench
