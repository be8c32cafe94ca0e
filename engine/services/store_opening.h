#pragma once
// What opening a store gives, whichever storage it is on (a SQLite file, a browser's localStorage).
#include <memory>
#include <string>

#include "engine/services/key_value_store.h"

namespace eng {

/// What opening a save file gives: a store, or the reason the path was refused.
struct StoreOpening {
  std::unique_ptr<KeyValueStore> store;  ///< null when refused
  std::string error;                     ///< when refused: one line naming the path and why; else empty
};

}  // namespace eng
