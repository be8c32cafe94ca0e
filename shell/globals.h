#pragma once
// The process-wide globals every screen shares. Plain variables of the main thread: everything that
// reads or writes them runs there (screens, timers, the ad listener), so nothing is locked. None of them is
// persisted by itself; see store_keys.h for what outlives the process.
#include <cstdint>

extern std::int32_t SelectedLevel;        // level being played, 1-based
extern std::int32_t SelectedPlayArea;     // tube count of the level being played (2..15), 0 before any
extern std::int32_t SelectedBall;         // chosen ball theme, 1..3
extern float Scale_XY;                    // extra vertical squeeze (0.8 after launch)
extern bool isIphon5;                     // device-class flag (always set at launch)
extern std::int32_t isMusic;              // music switch: 1 on, 0 off
extern std::int32_t isVocal;              // sound-effects switch: 1 on, 0 off
extern bool isVideoRunning;               // a reward was granted since the current request began
extern std::int32_t isVideoFlag;          // 1 = a reward was granted and not yet taken
extern bool adShown;                      // the banner was reported received and not hidden since
extern const char* AppActivityClassName;  // host class through which host methods are looked up

/// Puts every global back to its value at library load (tests start each scenario from there).
void resetGlobals();
