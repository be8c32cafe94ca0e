#include "engine/services/sqlite_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

#include "engine/core/log.h"
#include "engine/services/pending_writes.h"
#include "engine/services/store_backup.h"
#include "engine/services/store_file_check.h"
#include "engine/services/store_journals.h"
#include "engine/services/store_write.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// "MSKV" in the header marks a file as one of ours.
constexpr std::uint32_t kApplicationId = 0x4D534B56;
constexpr int kBusyTimeoutMs = 5000;
constexpr const char* kCreateSchema =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value INTEGER);"
    "PRAGMA application_id = 1297304406;";
static_assert(kApplicationId == 1297304406);

using Reading = KeyValueStore::Reading;
using Type = KeyValueStore::Type;

// Resets a statement and drops its bindings when a read or write is done with it, on every path.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
  ~StatementUse() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* s_;
};

int bindText(sqlite3_stmt* s, int index, std::string_view text) {
  // An empty string_view may carry a null pointer, which SQLite would bind as NULL rather than "".
  const char* data = text.data() != nullptr ? text.data() : "";
  return sqlite3_bind_text64(s, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string columnText(sqlite3_stmt* s, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  if (text == nullptr) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, col)));
}

constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

// A stored cell as the game reads it: integers clamp, reals truncate then clamp, anything else is 0; only
// an integer within int32 is exact.
Reading cellReading(sqlite3_stmt* s, int typeCol, int valueCol) {
  Reading r;
  r.present = true;
  r.type = columnText(s, typeCol) == "bool" ? Type::Bool : Type::Int;
  switch (sqlite3_column_type(s, valueCol)) {
    case SQLITE_INTEGER: {
      const std::int64_t v = sqlite3_column_int64(s, valueCol);
      r.value = static_cast<std::int32_t>(std::clamp(v, kMin, kMax));
      r.exact = v >= kMin && v <= kMax;
      break;
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_column_double(s, valueCol);
      if (d != d) break;
      if (d >= 2147483647.0)
        r.value = static_cast<std::int32_t>(kMax);
      else if (d <= -2147483648.0)
        r.value = static_cast<std::int32_t>(kMin);
      else
        r.value = static_cast<std::int32_t>(d);
      break;
    }
    default: break;
  }
  return r;
}

enum class Verdict { Good, Damaged, Foreign, Unusable };

struct Probe {
  Verdict verdict;
  std::string reason;
  int code = SQLITE_OK;  ///< SQLite's code for a failure
  bool created = false;  ///< Good: this look made the store (the file was new or empty)
};

bool isCorruption(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Probe failure(sqlite3* db, int rc) {
  return {isCorruption(rc) ? Verdict::Damaged : Verdict::Unusable,
          db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc};
}

// Another process holding the file: waiting is the answer, not reading around its lock.
bool isBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The path as a SQLite URI: the characters a URI gives a meaning escaped, and an absolute path after an
// empty authority, so a path starting with "//" is not read as a host.
std::string fileUri(const std::string& path) {
  std::string uri = path.starts_with('/') ? "file://" : "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      uri += strformat("%%%02X", static_cast<unsigned char>(c));
    } else {
      uri += c;
    }
  }
  return uri;
}

// Reads the application id and the number of schema objects in one statement, so both come from the
// same snapshot: read apart, another process creating the schema in between would make a fresh store
// look like a foreign one.
int readHeader(sqlite3* db, std::int64_t& appId, std::int64_t& objects) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(
      db, "SELECT (SELECT application_id FROM pragma_application_id), (SELECT count(*) FROM sqlite_master)", -1, &s,
      nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      appId = sqlite3_column_int64(s, 0);
      objects = sqlite3_column_int64(s, 1);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(s);
  return rc;
}

// Runs a query and gathers the first column of every row as text.
int queryTexts(sqlite3* db, const char* sql, std::vector<std::string>& out) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) out.push_back(columnText(s, 0));
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(s);
  return rc;
}

// Reads the header and schema only; nothing is written unless the file is empty of tables.
Probe validateOrCreate(sqlite3* db) {
  std::int64_t appId = 0;
  std::int64_t objects = 0;
  int rc = readHeader(db, appId, objects);
  if (rc != SQLITE_OK) return failure(db, rc);

  bool created = false;
  if (appId == 0 && objects == 0) {
    // A new or empty file: create the schema, re-checking under the write lock in case another
    // process got there first.
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(db, rc);
    rc = readHeader(db, appId, objects);
    if (rc == SQLITE_OK && appId == 0 && objects == 0) {
      rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr);
      created = true;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      Probe p = failure(db, rc);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return p;
    }
    rc = readHeader(db, appId, objects);
    if (rc != SQLITE_OK) return failure(db, rc);
  }
  if (appId != kApplicationId) {
    return {Verdict::Foreign, strformat("application id %lld, %lld schema objects", static_cast<long long>(appId),
                                        static_cast<long long>(objects))};
  }

  std::vector<std::string> columns;
  rc = queryTexts(db, "SELECT name FROM pragma_table_info('kv') ORDER BY cid", columns);
  if (rc != SQLITE_OK) return failure(db, rc);
  if (columns != std::vector<std::string>{"key", "type", "value"}) {
    return {Verdict::Damaged, "the kv table is missing or has other columns"};
  }
  // The store is a handful of pages, so the full check costs nothing; unlike quick_check it also
  // compares the key index with the table, and a broken index makes lookups miss keys that are there.
  std::vector<std::string> check;
  rc = queryTexts(db, "PRAGMA integrity_check", check);
  if (rc != SQLITE_OK) return failure(db, rc);
  if (check != std::vector<std::string>{"ok"}) {
    return {Verdict::Damaged, "integrity check: " + (check.empty() ? std::string("no answer") : check.front())};
  }
  return {Verdict::Good, {}, SQLITE_OK, created};
}

// Log lines and messages are one line each; SQLite's integrity report spans several.
std::string oneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

class SqliteStore final : public KeyValueStore {
 public:
  explicit SqliteStore(std::string path) : path_(std::move(path)) {}
  ~SqliteStore() override;

  /// Connects at start. False when the path is refused (`refusal` says why); true otherwise, also when
  /// the file cannot be used for saving yet (status() then says why).
  bool openAtStart(std::string& refusal);

  [[nodiscard]] Reading read(std::string_view key) const override;
  bool flush() override;
  [[nodiscard]] std::vector<Entry> entries() const override;
  [[nodiscard]] Status status() const override { return {lastError_, pending_.keys()}; }
  [[nodiscard]] const std::string& path() const override { return path_; }

 protected:
  bool write(std::string_view key, const StoreWrite& w) override;

 private:
  enum class Outcome { Ready, NotSaving, Refused };
  enum class FileState { Same, Gone, Replaced };

  Outcome connect(std::string& why);
  Outcome moveAside(const StoreFileCheck& c, const std::string& damage, std::string& why);
  Probe openAndValidate();
  bool openSnapshot();
  Outcome finishConnect(const Probe& p, std::string& why);
  void noteIdentity();
  [[nodiscard]] FileState fileState() const;
  bool ensureWritable(std::string& why);
  void keepHeldValues(FileState state, const std::vector<Entry>& held);
  bool commitPending(std::string& why);
  bool save();
  void noteFailure(const std::string& why);
  [[nodiscard]] Reading storedReading(std::string_view key) const;
  int readCell(std::string_view key, Reading& out) const;
  int putCell(std::string_view key, const Reading& r);
  [[nodiscard]] std::vector<Entry> storedEntries() const;
  bool prepareStatements();
  void closeDb();
  [[nodiscard]] std::string refusal(const std::string& what) const;
  [[nodiscard]] std::string cannotSave(const std::string& what) const;
  [[nodiscard]] std::string sqliteError(int rc) const;

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* all_ = nullptr;
  bool writable_ = false;
  bool foundStore_ = false;  // the open file is a store that was there, not one this connect made
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  StoreJournals journals_;
  PendingWrites pending_;
  std::string lastError_;
  mutable bool readErrorReported_ = false;
};

SqliteStore::~SqliteStore() {
  if (!pending_.empty() && !save()) {
    logErrorf("store: %zu value(s) were never saved to %s", pending_.keys().size(), path_.c_str());
  }
  closeDb();
}

std::string SqliteStore::refusal(const std::string& what) const {
  return "cannot use " + path_ + " as the save file: " + oneLine(what) + "; it was left untouched";
}

std::string SqliteStore::cannotSave(const std::string& what) const {
  return "cannot save to " + path_ + ": " + oneLine(what);
}

std::string SqliteStore::sqliteError(int rc) const { return db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc); }

bool SqliteStore::openAtStart(std::string& refusalOut) {
  std::string why;
  switch (connect(why)) {
    case Outcome::Ready: return true;
    case Outcome::NotSaving:
      lastError_ = why;
      logErrorf("store: %s; the game plays on and tries to save again on each write", why.c_str());
      return true;
    case Outcome::Refused: refusalOut = why; return false;
  }
  return true;
}

SqliteStore::Outcome SqliteStore::connect(std::string& why) {
  closeDb();
  if (path_.empty()) {
    why = "cannot save: no path given";
    return Outcome::NotSaving;
  }
  // At most one damaged file is moved aside per connect; a fresh store that fails again is not retried.
  bool movedOne = false;
  for (;;) {
    const StoreFileCheck c = checkStoreFile(path_, kApplicationId);
    switch (c.kind) {
      case StoreFileKind::Refused: why = refusal(c.why); return Outcome::Refused;
      case StoreFileKind::Unreadable: why = cannotSave(c.why); return Outcome::NotSaving;
      case StoreFileKind::Missing: {
        const fs::path parent = fs::path(path_).parent_path();
        std::error_code ec;
        if (!parent.empty()) fs::create_directories(parent, ec);
        if (ec) {
          why = cannotSave("cannot make the folder " + parent.string() + ": " + ec.message());
          return Outcome::NotSaving;
        }
        break;
      }
      case StoreFileKind::Empty:
      case StoreFileKind::OurDatabase:
      // SQLite judges these under its lock: a store another process is creating right now looks like this for
      // a moment (SQLite sizes the file before it writes the first page).
      case StoreFileKind::Zeroed:
      case StoreFileKind::CutShort: break;
    }
    const Probe p = openAndValidate();
    switch (p.verdict) {
      case Verdict::Good: return finishConnect(p, why);
      case Verdict::Foreign:
        closeDb();
        journals_.removeMadeSinceNoted();
        why = refusal("it is another program's SQLite database (" + p.reason + ")");
        return Outcome::Refused;
      case Verdict::Unusable:
        closeDb();
        why = cannotSave(p.reason);
        // A full or read-only disk still shows the player the progress that is on it.
        if (c.kind == StoreFileKind::OurDatabase && !isBusy(p.code)) openSnapshot();
        return Outcome::NotSaving;
      case Verdict::Damaged:
        closeDb();
        journals_.removeMadeSinceNoted();
        if (c.kind != StoreFileKind::OurDatabase && c.kind != StoreFileKind::Zeroed &&
            c.kind != StoreFileKind::CutShort) {
          // Not ours by its header (it appeared or changed after the check): not ours to move.
          why = refusal("it is a damaged SQLite file without this game's mark (" + p.reason + ")");
          return Outcome::Refused;
        }
        if (movedOne) {
          why = cannotSave("a fresh store there is damaged too (" + p.reason + ")");
          return Outcome::NotSaving;
        }
        if (const Outcome o = moveAside(c,
                                        c.kind == StoreFileKind::Zeroed     ? "it holds nothing but zero bytes"
                                        : c.kind == StoreFileKind::CutShort ? "it is cut short inside its header"
                                                                            : p.reason,
                                        why);
            o != Outcome::Ready) {
          return o;
        }
        movedOne = true;
        continue;
    }
  }
}

SqliteStore::Outcome SqliteStore::moveAside(const StoreFileCheck& c, const std::string& damage, std::string& why) {
  if (c.viaSymlink) {
    why = refusal("it is a damaged save file (" + damage + ") reached through a symbolic link, which is not moved");
    return Outcome::Refused;
  }
  const StoreMove moved = moveStoreAside(path_, c.device, c.inode);
  if (moved.changed) return Outcome::Ready;  // another process dealt with it: look again
  if (moved.backup.empty()) {
    why = cannotSave("it is damaged (" + oneLine(damage) + ") and could not be moved aside (" + moved.why + ")");
    return Outcome::NotSaving;
  }
  logErrorf("store: %s is a damaged save file (%s); moved it to %s and started a fresh one", path_.c_str(),
            oneLine(damage).c_str(), moved.backup.c_str());
  return Outcome::Ready;
}

Probe SqliteStore::openAndValidate() {
  journals_.note(path_);
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return failure(db_, rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Until the file is known to be a good store of ours, closing must not fold a -wal into it.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  Probe p = validateOrCreate(db_);
  if (p.verdict != Verdict::Good) return p;
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  writable_ = sqlite3_db_readonly(db_, "main") == 0;
  if (writable_) {
    // WAL lets a reader in one process run while the other writes; FULL syncs the log on each commit.
    // If WAL cannot be switched on (another process holding the file busy), the rollback journal
    // is just as safe, only slower.
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(db_, rc);
  }
  if (!prepareStatements()) return {Verdict::Unusable, sqlite3_errmsg(db_)};
  return {Verdict::Good, {}};
}

// The file as it lies on disk, read without a lock and without its log, which is all a full or read-only
// disk lets SQLite read (it would make a -shm beside a log-mode file first); nothing is made beside the
// file. A log that a crash left is not read: its values come back once the file opens for writing again.
bool SqliteStore::openSnapshot() {
  const std::string uri = fileUri(path_) + "?immutable=1";
  bool ok = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_extended_result_codes(db_, 1);
    ok = validateOrCreate(db_).verdict == Verdict::Good && prepareStatements();
  }
  if (!ok) {
    closeDb();
    return false;
  }
  foundStore_ = true;
  noteIdentity();
  return true;
}

void SqliteStore::noteIdentity() {
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) {
    device_ = static_cast<std::uint64_t>(st.st_dev);
    inode_ = static_cast<std::uint64_t>(st.st_ino);
  }
}

SqliteStore::Outcome SqliteStore::finishConnect(const Probe& p, std::string& why) {
  noteIdentity();
  foundStore_ = !p.created;
  journals_.note(path_);  // a first read made the log files: the ones to clean up should the file go away
  if (!writable_) {
    // Kept open for reading: the player still sees the progress that is there.
    why = cannotSave("the file is read-only");
    return Outcome::NotSaving;
  }
  return Outcome::Ready;
}

SqliteStore::FileState SqliteStore::fileState() const {
  struct stat st {};
  // Whatever keeps us from seeing the file at its path (gone, its folder replaced by a file, a folder we may
  // no longer enter) means a write to the file we hold open would not be found there: it is gone for us.
  if (::stat(path_.c_str(), &st) != 0) return FileState::Gone;
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_dev) != device_ ||
      static_cast<std::uint64_t>(st.st_ino) != inode_) {
    return FileState::Replaced;
  }
  return FileState::Same;
}

bool SqliteStore::ensureWritable(std::string& why) {
  if (db_ == nullptr) return connect(why) == Outcome::Ready;
  const FileState state = fileState();
  if (state == FileState::Same) return writable_ || connect(why) == Outcome::Ready;
  // The open connection still reads the file we had: what it holds is taken before the connection goes.
  const std::vector<Entry> held = storedEntries();
  // SQLite leaves the log of a moved file where it is; beside the new file it would be read as its own.
  closeDb();
  journals_.removeNoted();
  const Outcome o = connect(why);
  if (state == FileState::Replaced && foundStore_) {
    // Another save of this game put there (a backup put back, another copy's save): its values count.
    logErrorf("store: %s was replaced while the game ran by another save file of this game; using it", path_.c_str());
  } else {
    keepHeldValues(state, held);
  }
  return o == Outcome::Ready;
}

void SqliteStore::keepHeldValues(FileState state, const std::vector<Entry>& held) {
  // Under the writes made since, so they win; saved with them into whatever store the path gives next.
  for (const Entry& e : held) pending_.addUnder(e.key, StoreWrite::set(e.type, e.value));
  if (state == FileState::Gone) {
    logErrorf("store: %s was deleted while the game ran; writing a new one with the %zu value(s) it held",
              path_.c_str(), held.size());
  } else {
    logErrorf(
        "store: %s was replaced while the game ran by something that is not a save file of this game; "
        "keeping the %zu value(s) it held and writing them again once a save file can be made there",
        path_.c_str(), held.size());
  }
}

bool SqliteStore::commitPending(std::string& why) {
  if (pending_.empty()) return true;
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (auto it = pending_.byKey().begin(); rc == SQLITE_OK && it != pending_.byKey().end(); ++it) {
    Reading current;
    rc = readCell(it->first, current);
    for (const StoreWrite& w : it->second) {
      if (rc != SQLITE_OK) break;
      if (const auto next = w.apply(current)) {
        rc = putCell(it->first, *next);
        current = *next;
      }
    }
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    why = cannotSave(sqliteError(rc));
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  pending_.clear();
  return true;
}

bool SqliteStore::save() {
  std::string why;
  if (ensureWritable(why) && commitPending(why)) {
    journals_.note(path_);  // the log exists by now: the one to clean up should the file go away
    if (!lastError_.empty()) logWarningf("store: saving to %s works again", path_.c_str());
    lastError_.clear();
    return true;
  }
  noteFailure(why);
  return false;
}

void SqliteStore::noteFailure(const std::string& why) {
  // One line when saving starts to fail or fails for a new reason, not one per write.
  if (why != lastError_) {
    logErrorf("store: %s; %zu unsaved value(s) kept, tried again on the next write", why.c_str(),
              pending_.keys().size());
  }
  lastError_ = why;
}

bool SqliteStore::write(std::string_view key, const StoreWrite& w) {
  // A write that leaves the key as the file holds it (a raise below the saved value, a seed over one that is
  // there) has nothing to save, so a disk that cannot be written has nothing of it to keep.
  if (!pending_.byKey().contains(key) && !w.apply(storedReading(key))) return pending_.empty() || save();
  pending_.add(key, w);
  return save();
}

bool SqliteStore::flush() {
  if (!save()) return false;
  // PASSIVE never waits: if the other process is reading, the log is folded in on a later flush.
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) {
    logErrorf("store: folding the log into %s failed: %s", path_.c_str(), sqliteError(rc).c_str());
  }
  return true;
}

int SqliteStore::readCell(std::string_view key, Reading& out) const {
  out = {};
  if (get_ == nullptr) return SQLITE_OK;
  StatementUse use(get_);
  int rc = bindText(get_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) {
    out = cellReading(get_, 0, 1);
    return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqliteStore::putCell(std::string_view key, const Reading& r) {
  StatementUse use(put_);
  int rc = bindText(put_, 1, key);
  if (rc == SQLITE_OK) rc = bindText(put_, 2, r.type == Type::Bool ? "bool" : "int");
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(put_, 3, r.value);
  if (rc == SQLITE_OK) rc = sqlite3_step(put_);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Reading SqliteStore::storedReading(std::string_view key) const {
  Reading r;
  const int rc = readCell(key, r);
  if (rc != SQLITE_OK && !readErrorReported_) {
    // Reported once: a broken read would otherwise repeat every frame.
    readErrorReported_ = true;
    logErrorf("store: a read failed on %s: %s", path_.c_str(), sqliteError(rc).c_str());
  }
  return r;
}

Reading SqliteStore::read(std::string_view key) const { return pending_.applyTo(key, storedReading(key)); }

std::vector<KeyValueStore::Entry> SqliteStore::storedEntries() const {
  std::vector<Entry> out;
  if (all_ == nullptr) return out;
  StatementUse use(all_);
  int rc;
  while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
    const Reading r = cellReading(all_, 1, 2);
    out.push_back({columnText(all_, 0), r.type, r.value});
  }
  if (rc != SQLITE_DONE)
    logErrorf("store: listing the entries of %s failed: %s", path_.c_str(), sqliteError(rc).c_str());
  return out;
}

std::vector<KeyValueStore::Entry> SqliteStore::entries() const {
  std::map<std::string, Entry> byKey;
  for (Entry& e : storedEntries()) {
    std::string key = e.key;
    byKey.insert_or_assign(std::move(key), std::move(e));
  }
  for (const std::string& key : pending_.keys()) {
    const Reading r = read(key);
    if (r.present)
      byKey.insert_or_assign(key, Entry{key, r.type, r.value});
    else
      byKey.erase(key);
  }
  std::vector<Entry> out;
  out.reserve(byKey.size());
  for (auto& [key, e] : byKey) out.push_back(std::move(e));
  return out;
}

bool SqliteStore::prepareStatements() {
  const auto prepare = [&](const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
  };
  return prepare("SELECT type, value FROM kv WHERE key = ?1", &get_) &&
         prepare("INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)", &put_) &&
         prepare("SELECT key, type, value FROM kv", &all_);
}

void SqliteStore::closeDb() {
  for (sqlite3_stmt** s : {&get_, &put_, &all_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  writable_ = false;
  foundStore_ = false;
}

}  // namespace

StoreOpening openSqliteStore(const std::string& path) {
  try {
    auto store = std::make_unique<SqliteStore>(path);
    std::string refusal;
    if (!store->openAtStart(refusal)) return {nullptr, refusal};
    return {std::move(store), {}};
  } catch (const std::exception& e) {
    return {nullptr, "cannot use " + path + " as the save file: " + e.what()};
  }
}

std::string defaultStorePath() {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    base = xdg;  // the XDG rules say a relative value is to be ignored
  } else {
    std::string home;
    if (const char* h = std::getenv("HOME"); h != nullptr && h[0] != '\0') {
      home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
      home = pw->pw_dir;
    }
    base = fs::path(home.empty() ? "." : home) / ".local" / "share";
  }
  return (base / "marblesort" / "store.sqlite").string();
}

}  // namespace eng
