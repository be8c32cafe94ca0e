#pragma once
// KeyValueStore keeps the player's progress and settings: named bools and ints in one SQLite file.
// Every set is written straight through to the database in its own committed transaction and every get
// reads through to it, so two processes sharing one file never lose each other's writes and nothing is
// cached that could go stale. A file that is not one of our stores is moved aside to PATH ".corrupt" and a
// fresh store takes its place; if no file can be used at all the store lives in memory for this run.
// The store owns its SQLite connection; it is not thread-safe (the game loop is its only user).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

/// Where the game keeps its store: $XDG_DATA_HOME/marblesort/store.sqlite, else
/// ~/.local/share/marblesort/store.sqlite. Computed on each call from the environment.
[[nodiscard]] std::string defaultStorePath();

class KeyValueStore {
 public:
  /// How a value was last written; anything a foreign writer left that is not "bool" reads as Int.
  enum class Type { Bool, Int };

  /// One stored value as the state dump shows it; `value` is what getInt(key) answers.
  struct Entry {
    std::string key;      ///< The key, as stored.
    Type type;            ///< Bool or Int.
    std::int32_t value;   ///< 0/1 for bools this store wrote.
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  /// Opens or creates the store at `path` (parent directories are created). Never throws: a bad file
  /// is moved aside with one log line, an unusable location gives an in-memory store with one log line.
  explicit KeyValueStore(std::string path);
  /// Closes the connection; every value set so far is already on disk.
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// The value under `key` read as a bool: true when getInt(key) != 0, false when missing.
  [[nodiscard]] bool getBool(std::string_view key) const;
  /// The value under `key` as an int32, 0 when missing. Integers beyond int32 are clamped, reals are
  /// truncated toward zero then clamped, text, blobs and NULL read as 0.
  [[nodiscard]] std::int32_t getInt(std::string_view key) const;
  /// Stores a bool under `key` (replacing any value of either type); committed before it returns. A
  /// write that fails (disk full, the other process holding the file for over 5 s) is logged and lost.
  void setBool(std::string_view key, bool value);
  /// Stores an int under `key` (replacing any value of either type); committed before it returns, and
  /// failures are logged like setBool's.
  void setInt(std::string_view key, std::int32_t value);
  /// Makes everything set so far durable. Sets already commit one by one, so this only folds the
  /// write-ahead log back into the main file; kept so callers written for batching stores work unchanged.
  void flush();
  /// Every stored value sorted by key (byte order), for the state dump.
  [[nodiscard]] std::vector<Entry> entries() const;

  /// The path given at construction (even when the store fell back to memory).
  [[nodiscard]] const std::string& path() const { return path_; }
  /// False when the store could not use its file and keeps values in memory for this run only.
  [[nodiscard]] bool isPersistent() const { return persistent_; }

 private:
  bool openFile();
  void openMemory();
  bool prepareStatements();
  void closeDb();
  void reportError(const char* what, int rc) const;
  void put(std::string_view key, std::string_view type, std::int32_t value);

  std::string path_;
  bool persistent_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* all_ = nullptr;
  mutable bool readErrorReported_ = false;
};

}  // namespace eng
