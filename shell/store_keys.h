#pragma once
// The persisted keys, the values each may hold, and the one way the game reads and writes them. Every write
// is flushed at once, so a level unlocked is never lost to a kill; each answers whether it reached the disk
// (the store keeps what did not and says why in its status, see engine/services/key_value_store.h).
// A saved value outside its key's range (a bad edit, another program, a damaged disk) is read as the
// nearest valid value with one log line, and the file is corrected when the key is first read or with the
// next write, whichever comes first, by a write that changes it only while it still holds that bad value,
// so a value another game wrote meanwhile is never overwritten.
#include <cstdint>
#include <limits>

namespace keys {
inline constexpr const char* FirstTimeLaunch = "FirstTimeLaunchKX";
inline constexpr const char* LevelOpen = "LevelOpen";
inline constexpr const char* SelectedBall = "SelectedBall";
inline constexpr const char* ThemeUnLock1 = "ThemeUnLock1";
inline constexpr const char* ThemeUnLock2 = "ThemeUnLock2";
inline constexpr const char* All[] = {FirstTimeLaunch, LevelOpen, SelectedBall, ThemeUnLock1, ThemeUnLock2};

/// The values a key may hold. A bool reads true for any non-zero value the store reads (so 9 or -3 read
/// true, and NULL, text, blobs and reals below 1 read false); an int is clamped into lo..hi.
struct Range {
  const char* key;
  bool isBool;
  std::int32_t lo;
  std::int32_t hi;
};
/// "LevelOpen" has no top but its type's: winning a level opens the one after it, however far past the
/// level select screen's 335 the Next button has taken the player.
inline constexpr std::int32_t kMaxLevelOpen = std::numeric_limits<std::int32_t>::max();
inline constexpr Range Ranges[] = {
    {FirstTimeLaunch, true, 0, 1}, {LevelOpen, false, 1, kMaxLevelOpen}, {SelectedBall, false, 1, 3},
    {ThemeUnLock1, true, 0, 1},    {ThemeUnLock2, true, 0, 1},
};
}  // namespace keys

/// Reads through the engine's store (false / 0 when absent), brought into the key's range.
bool storeGetBool(const char* key);
std::int32_t storeGetInt(const char* key);
/// Writes and flushes at once; true when everything written so far is on disk.
bool storeSetBool(const char* key, bool value);
bool storeSetInt(const char* key, std::int32_t value);
/// Raises an int key to `value`, never lowering it: read and write are one transaction, so a higher value
/// another game saved meanwhile stays. Flushed; true when on disk.
bool storeRaiseInt(const char* key, std::int32_t value);
/// First-run seeding: writes only when the key has no value at all, so real progress is never seeded over.
/// Flushed; true when on disk.
bool storeSeedBool(const char* key, bool value);
bool storeSeedInt(const char* key, std::int32_t value);
