#pragma once
// The browser build's store: the WebStore (web_store.h) over the page's storage (browser_storage.js):
// IndexedDB with strict durability, whose batches count as saved once the browser confirms them; or, where
// the browser will not give IndexedDB, localStorage. Keys start with "marblesort/"; this page's name among
// the tabs is drawn from the browser's random source (never the game's seeded one). Built only for the
// browser.
#include "engine/services/store_opening.h"

namespace eng {

/// Opens the store in the page's storage. Never refused: storage switched off by the browser gives a
/// store that keeps its writes in memory and says why in its status.
[[nodiscard]] StoreOpening openBrowserStore();

}  // namespace eng
