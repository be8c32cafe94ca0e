#pragma once
// The persisted keys and the one way the game writes them: every write is flushed at once, so a level
// unlocked is never lost to a kill.
#include <cstdint>

namespace keys {
inline constexpr const char* FirstTimeLaunch = "FirstTimeLaunchKX";
inline constexpr const char* LevelOpen = "LevelOpen";
inline constexpr const char* SelectedBall = "SelectedBall";
inline constexpr const char* ThemeUnLock1 = "ThemeUnLock1";
inline constexpr const char* ThemeUnLock2 = "ThemeUnLock2";
inline constexpr const char* All[] = {FirstTimeLaunch, LevelOpen, SelectedBall, ThemeUnLock1, ThemeUnLock2};
}  // namespace keys

/// Reads through the engine's store (false / 0 when absent).
bool storeGetBool(const char* key);
std::int32_t storeGetInt(const char* key);
/// Writes and flushes at once.
void storeSetBool(const char* key, bool value);
void storeSetInt(const char* key, std::int32_t value);
