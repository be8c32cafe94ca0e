#pragma once
// The session's clock: ticks of the fixed 1/60 s logic step since launch. The platform offers a tick for
// every step that is due, and the clock counts it whether or not the game runs: in the background the
// game's own frame loop stays stopped (its game time stands still) while the session's clock goes on, so a
// replay's `foreground` after a `background` still comes. Replay times, --until and the times --record
// writes are seconds of this clock; without a background they equal game time frame for frame.
//
// Times map to ticks exactly: tick k starts at k / 60 s, and a time is due at the first tick that starts
// at or after it. A hair of slack (a microsecond) keeps a time written with fewer digits on its tick.
#include <cmath>
#include <cstdint>

#include "engine/platform/platform.h"

namespace session_clock {

using Tick = std::int64_t;

inline constexpr double kTicksPerSecond = 60;
static_assert(eng::Platform::kStep == 1.0 / kTicksPerSecond, "one tick is one logic step");
inline constexpr double kSlackSeconds = 1e-6;
/// The longest time a run can name (--until, a replay's times, a drag): a billion seconds, some thirty
/// years, keeps every tick number exact in a double.
inline constexpr double kMaxSeconds = 1e9;

/// The first tick that starts at or after `seconds` (0 or more, finite).
[[nodiscard]] inline Tick tickAtOrAfter(double seconds) {
  const double t = std::ceil(seconds * kTicksPerSecond - kSlackSeconds * kTicksPerSecond);
  return t > 0 ? static_cast<Tick>(t) : 0;
}

/// When tick `tick` starts, in seconds; tickAtOrAfter() of it gives `tick` back.
[[nodiscard]] inline double secondsOfTick(Tick tick) { return static_cast<double>(tick) / kTicksPerSecond; }

}  // namespace session_clock
