#pragma once
// The save notice: when progress stops reaching the disk (a full disk, a read-only folder, a save file
// taken away), the player is told so in the game's own look, with the reason, once, and is told again
// once saving works again; the game plays on meanwhile and every write tries again. The store's status
// (engine/services/key_value_store.h) is the one source: afterWrite() compares it with what was last said.
// The notice is a short-lived plate over the running screen (notice_plate.h).
#include "engine/services/key_value_store.h"

namespace save_notice {

inline constexpr const char* kName = "save_notice";
inline constexpr double kShownFor = 4.0;
inline constexpr const char* kCannotSave = "Progress can't be saved";
inline constexpr const char* kSavedAgain = "Progress is saved again";
inline constexpr const char* kSetAside = "Some saved progress could not be read";
inline constexpr const char* kSetAsideReason = "It was put aside, and the game goes on from what could be read.";

/// Says something when the store's state changed since the last write: saving failed (or failed for a new
/// reason), or works again after failing; and, once, that the store set aside what it could not read.
/// Writes still on their way to a storage that confirms them later are not a failure. Cheap when nothing
/// changed, so a frame loop may call it every frame with a store that answers later.
void afterWrite(const eng::KeyValueStore::Status& status);
/// The second line of the notice for `status` (what happens, and why), or empty when all is saved.
[[nodiscard]] std::string textFor(const eng::KeyValueStore::Status& status);
/// Forgets what was said (a new process, tests).
void reset();

}  // namespace save_notice
