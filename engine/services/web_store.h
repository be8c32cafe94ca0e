#pragma once
// The save of the browser build: a KeyValueStore over a page's localStorage (or anything shaped like it,
// BrowserStorage, so the rules below are tested on the desktop too).
//
// localStorage is synchronous: a write that returns has reached the browser, which keeps it even when the
// tab closes right after. But it has no transactions, and two tabs of one origin each work on their own
// copy that the browser brings up to date a moment after the other tab wrote. A read-modify-write done in
// place (read "LevelOpen", write a higher one) could therefore undo another tab's write. So nothing is
// ever written over:
//  - every write is an operation of its own under a new storage key, "<prefix>op/<stamp>/<writer>",
//    holding the game's key and the write (set, raise, set if absent, replace if);
//  - what a key holds is every operation on it applied in one order all tabs agree on, by stamp, then
//    writer. A stamp is the writer's clock in milliseconds, kept above every stamp that writer has seen,
//    so an operation comes after everything its writer could have read;
//  - two tabs raising "LevelOpen" at once thus both end on the higher value, in either order, and a
//    correction (replace if) takes effect only if, in that order, it still finds the value it was meant
//    to correct: the outcome is always that of some one-at-a-time order of the writes, as with the
//    desktop's transactions, and every tab reaches the same one once it has seen the same writes.
// Opening folds the operations older than a minute (foldAfterMs) into a snapshot, "<prefix>base/<stamp>/
// <writer>" named after the last operation it holds, and removes them, so the storage stays a handful of
// entries. An operation written after the open has a later stamp (the clock moved on) and is never lost
// to a fold; one written before it is a minute old and long visible to the page that folds (the browser
// hands a write to the other tabs within milliseconds, and a page just opened reads the storage as it is).
//
// Odd values in a snapshot (written by hand or by something else) read as the desktop store reads odd
// cells: integers beyond int32 clamp, reals truncate toward zero then clamp, anything else is 0, and
// Reading::exact is false for all of them (shell/store_keys.h then corrects them). An entry under the
// prefix that cannot be read as ours is left out of every read and, at the next open, moved aside to
// "<prefix>corrupt/<stamp>/<its key>" with one log line; nothing outside the prefix is ever touched.
// A write the storage refuses (quota, storage switched off) is kept in memory and tried again, as the
// KeyValueStore contract says.
//
// A storage may take writes at once and answer later (a browser's database, which confirms a transaction
// once it is on disk): set() and remove() then only gather a batch, commit() hands it over, and outcomes()
// brings the answers. A write counts as saved only once its batch is confirmed; one batch is on its way at a
// time, so that a refused one can go back in front of the writes made since, in the order they were made.
// A refused batch is tried again (poll()) every retryAfterMs until the storage takes it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/key_value_store.h"

namespace eng {

/// A page's localStorage as the store uses it (keys and values are text).
class BrowserStorage {
 public:
  virtual ~BrowserStorage() = default;
  /// The value under `key`; nullopt when there is none (or the storage cannot be read).
  [[nodiscard]] virtual std::optional<std::string> get(const std::string& key) const = 0;
  /// Stores `value` under `key`; empty when stored, else why not (one line: the quota, storage off).
  virtual std::string set(const std::string& key, const std::string& value) = 0;
  virtual void remove(const std::string& key) = 0;
  /// Every key that starts with `prefix`.
  [[nodiscard]] virtual std::vector<std::string> keys(const std::string& prefix) const = 0;
  /// Changes whenever another tab may have changed the storage (reads are cached until it does).
  [[nodiscard]] virtual std::uint64_t version() const = 0;
  /// The wall clock in milliseconds since 1970.
  [[nodiscard]] virtual double nowMs() const = 0;
  /// Why the storage cannot be used at all (the browser switched it off); empty when it can.
  [[nodiscard]] virtual std::string unavailable() const = 0;

  /// What the storage said of a batch handed over by commit().
  struct Outcome {
    std::uint64_t ticket = 0;
    std::string refused;  ///< empty: the batch is durable; else why not (one line, in plain words)
  };
  /// Hands over the sets and removes made since the last commit. 0 when they are already as durable as this
  /// storage makes them (each set answered at once); else a ticket that a later outcomes() answers.
  virtual std::uint64_t commit() { return 0; }
  /// The answers that came since the last call, in the order of their tickets.
  virtual std::vector<Outcome> outcomes() { return {}; }
};

struct WebStoreOptions {
  std::string prefix = "marblesort/";  ///< every storage key of ours starts with it
  std::string writer;                  ///< this page's own name among the tabs: letters and digits, unique
  double foldAfterMs = 60000;          ///< operations older than this are folded into a snapshot at open
  double retryAfterMs = 2000;          ///< a batch the storage refused is tried again this long after
  std::string name = "localStorage";   ///< where the values live, for messages (path())
};

/// What a browser's refusal to store (the name of its error) means for the player, in plain words that
/// follow "cannot save to this browser: ": its storage is full, it does not let the page keep data, or it
/// could not store it.
[[nodiscard]] std::string refusalInPlainWords(const std::string& errorName);

/// Opens the store over `storage` (folding old operations, moving damaged entries aside). Never fails: a
/// storage that cannot be used gives a store that says so in status() and keeps its writes in memory.
[[nodiscard]] std::unique_ptr<KeyValueStore> openWebStore(std::unique_ptr<BrowserStorage> storage,
                                                          WebStoreOptions options);

}  // namespace eng
