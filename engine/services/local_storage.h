#pragma once
// The browser build's store: the WebStore (web_store.h) over this page's localStorage, under the prefix
// "marblesort/", with a name for this page among the tabs drawn from the browser's random source (never
// the game's seeded one). Built only for the browser.
#include "engine/services/store_opening.h"

namespace eng {

/// Opens the store in this page's localStorage. Never refused: storage switched off by the browser gives a
/// store that keeps its writes in memory and says why in its status.
[[nodiscard]] StoreOpening openLocalStorageStore();

}  // namespace eng
