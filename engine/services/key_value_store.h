#pragma once
// KeyValueStore is the player's save as the game sees it: named bools and ints that outlive the process.
// It is an interface; where the values live is the implementation's business (sqlite_store.h keeps them in
// one SQLite file; a browser build keeps them in its own storage). Every implementation promises:
//  - a read of a missing key gives false / 0;
//  - every write is tried at once and answers whether it reached durable storage. A write that did not is
//    kept in memory (reads answer it as written, so the game plays on) and is tried again, with every
//    other unsaved write, on the next write or flush (and, where the storage answers later, on poll()).
//    Nothing is ever reported as saved that is not: a write the storage has taken but not yet confirmed
//    (a browser's database) is unsaved, and confirming, until the confirmation comes;
//  - status() says whether everything written is saved and, if not, why: the one place the game and the
//    state dump learn that progress cannot be saved;
//  - the read-modify-writes (raiseInt, setIfAbsent, replaceIf) are atomic against another process on
//    the same storage: nothing it writes between our read and our write is overwritten.
// Ranges of particular keys are the game's business, not the store's: read() tells enough about a stored
// value (present, exact) for the game to check it. Used from the game's one thread; not thread-safe.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

struct StoreWrite;

class KeyValueStore {
 public:
  /// How a value was last written; anything not written as a bool reads as Int.
  enum class Type { Bool, Int };

  /// One stored value as the state dump shows it; `value` is what getInt(key) answers.
  struct Entry {
    std::string key;     ///< The key, as stored.
    Type type;           ///< Bool or Int.
    std::int32_t value;  ///< 0/1 for bools this store wrote.
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  /// What a key holds, with what a range check needs to know.
  struct Reading {
    bool present = false;    ///< the key has a value
    Type type = Type::Int;   ///< how it was last written (Int when absent)
    std::int32_t value = 0;  ///< what getInt answers: 0 when absent
    bool exact = false;      ///< the value is stored as exactly this int32 (not NULL, text, blob, a real or a
                             ///< wider integer that `value` only approximates)
    friend bool operator==(const Reading&, const Reading&) = default;
  };

  /// Whether what was written is on durable storage.
  struct Status {
    Status() = default;
    Status(std::string error, std::vector<std::string> unsaved)
        : lastError(std::move(error)), unsavedKeys(std::move(unsaved)) {}
    /// Why the store cannot save right now (the open could not use the storage, or the last write failed);
    /// empty once a save succeeds. One line, naming the path.
    std::string lastError;
    /// Keys whose latest value is only in memory, sorted; they go with the next write or flush.
    std::vector<std::string> unsavedKeys;
    /// Some of the unsaved keys are with the storage, which has not yet said whether they are durable: not a
    /// failure (yet).
    bool confirming = false;
    /// What the open found that could not be read and set aside (one line for the player); empty when all
    /// was read. Stays for the store's life.
    std::string setAside;
    [[nodiscard]] bool saved() const { return lastError.empty() && unsavedKeys.empty(); }
    /// Saving has failed (or nothing is on its way to the storage for what is unsaved).
    [[nodiscard]] bool failing() const { return !lastError.empty() || (!unsavedKeys.empty() && !confirming); }
  };

  KeyValueStore() = default;
  virtual ~KeyValueStore() = default;
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// The value under `key` read as a bool: true when getInt(key) != 0, false when missing.
  [[nodiscard]] bool getBool(std::string_view key) const { return read(key).value != 0; }
  /// The value under `key` as an int32, 0 when missing (each implementation says how odd values read).
  [[nodiscard]] std::int32_t getInt(std::string_view key) const { return read(key).value; }
  /// The value under `key` with its kind and exactness; unsaved writes included.
  [[nodiscard]] virtual Reading read(std::string_view key) const = 0;

  /// Stores a bool under `key`, replacing any value of either type. True when it reached the disk.
  bool setBool(std::string_view key, bool value);
  /// Stores an int under `key`, replacing any value of either type. True when it reached the disk.
  bool setInt(std::string_view key, std::int32_t value);
  /// Makes `key` at least `value`, never lower: in one transaction, reads it and writes `value` only when
  /// it is missing or reads lower. True when the outcome is on disk (also when nothing needed writing).
  bool raiseInt(std::string_view key, std::int32_t value);
  /// Writes `value` only when `key` has no value at all (first-run seeding that keeps real progress).
  bool setIfAbsent(std::string_view key, Type type, std::int32_t value);
  /// Writes `value` only when `key` still reads exactly as `seen` (a correction of a value read earlier
  /// that never overwrites what another process wrote since).
  bool replaceIf(std::string_view key, const Reading& seen, Type type, std::int32_t value);
  /// Makes everything written so far durable, trying the unsaved writes again; true when all is saved.
  virtual bool flush() = 0;
  /// Takes in what a storage that answers later has answered since (writes confirmed or refused), and tries
  /// refused writes again once a little time has passed. A no-op for a storage that answers at once; a
  /// frame loop calls it once a frame.
  virtual void poll() {}

  /// Every value as the game reads it (unsaved writes included) sorted by key (byte order), for the dump.
  [[nodiscard]] virtual std::vector<Entry> entries() const = 0;
  /// What is saved and what is not; see Status.
  [[nodiscard]] virtual Status status() const = 0;
  /// Where the values live, for messages (the file path for the SQLite store).
  [[nodiscard]] virtual const std::string& path() const = 0;

 protected:
  /// Applies `w` to `key` (kept in memory until saved) and saves; true when everything reached the disk.
  virtual bool write(std::string_view key, const StoreWrite& w) = 0;
};

}  // namespace eng
