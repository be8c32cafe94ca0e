#include "engine/services/key_value_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/core/log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// "MSKV" in the header marks a file as one of ours; a database without it that already holds tables
// belongs to someone else and is not written into.
constexpr int kApplicationId = 0x4D534B56;
constexpr int kBusyTimeoutMs = 5000;
constexpr const char* kCreateSchema =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value INTEGER);"
    "PRAGMA application_id = 1297304406;";
static_assert(kApplicationId == 1297304406);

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

std::int32_t clampToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// What a stored cell means as an int: integers clamp, reals truncate then clamp, anything else is 0.
std::int32_t columnAsInt32(sqlite3_stmt* s, int col) {
  switch (sqlite3_column_type(s, col)) {
    case SQLITE_INTEGER:
      return clampToInt32(sqlite3_column_int64(s, col));
    case SQLITE_FLOAT: {
      const double d = sqlite3_column_double(s, col);
      if (d != d) return 0;
      if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
      if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
      return static_cast<std::int32_t>(d);
    }
    default:
      return 0;
  }
}

std::string columnText(sqlite3_stmt* s, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  if (text == nullptr) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, col)));
}

enum class Verdict { Good, Corrupt, Unusable };

struct Probe {
  Verdict verdict;
  std::string reason;
};

bool isCorruption(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Probe failure(sqlite3* db, int rc) {
  return {isCorruption(rc) ? Verdict::Corrupt : Verdict::Unusable,
          db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// Reads the application id and the number of schema objects in one statement, so both come from the
// same snapshot: read apart, another process creating the schema in between would make a fresh store
// look like a foreign one.
int readHeader(sqlite3* db, std::int64_t& appId, std::int64_t& objects) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(
      db, "SELECT (SELECT application_id FROM pragma_application_id), (SELECT count(*) FROM sqlite_master)", -1,
      &s, nullptr);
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

  if (appId == 0 && objects == 0) {
    // A new or empty file: create the schema, re-checking under the write lock in case another
    // process got there first.
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(db, rc);
    rc = readHeader(db, appId, objects);
    if (rc == SQLITE_OK && appId == 0 && objects == 0) rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr);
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
    return {Verdict::Corrupt, strformat("a database of another kind (application id %lld, %lld schema objects)",
                                        static_cast<long long>(appId), static_cast<long long>(objects))};
  }

  std::vector<std::string> columns;
  rc = queryTexts(db, "SELECT name FROM pragma_table_info('kv') ORDER BY cid", columns);
  if (rc != SQLITE_OK) return failure(db, rc);
  if (columns != std::vector<std::string>{"key", "type", "value"}) {
    return {Verdict::Corrupt, "the kv table is missing or has other columns"};
  }
  // The store is a handful of pages; checking it on open is cheap and catches truncated files that
  // would otherwise only fail on a later read.
  std::vector<std::string> check;
  rc = queryTexts(db, "PRAGMA quick_check", check);
  if (rc != SQLITE_OK) return failure(db, rc);
  if (check != std::vector<std::string>{"ok"}) {
    return {Verdict::Corrupt, "integrity check: " + (check.empty() ? std::string("no answer") : check.front())};
  }
  return {Verdict::Good, {}};
}

// Moves PATH and its journal files to PATH.corrupt*, so the fresh store never picks up a stale log.
bool moveAside(const std::string& path, std::string& why) {
  std::error_code ec;
  const std::string target = path + ".corrupt";
  if (fs::is_directory(target, ec) && !fs::is_directory(path, ec)) {
    why = target + " is a directory";
    return false;
  }
  fs::rename(path, target, ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  for (const char* suffix : {"-wal", "-journal"}) {
    if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
  }
  fs::remove(path + "-shm", ec);
  return true;
}

}  // namespace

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

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) {
  try {
    persistent_ = openFile();
  } catch (...) {
    closeDb();
    logf("store: unexpected failure opening %s; keeping values in memory for this run", path_.c_str());
    persistent_ = false;
  }
  if (!persistent_) openMemory();
}

KeyValueStore::~KeyValueStore() { closeDb(); }

bool KeyValueStore::openFile() {
  std::error_code ec;
  const auto unusable = [&](const std::string& why) {
    closeDb();
    logf("store: cannot open %s (%s); keeping values in memory for this run", path_.c_str(), why.c_str());
    return false;
  };
  if (path_.empty()) return unusable("no path given");

  // Open a fresh connection and classify the file; a directory or other non-file in the way counts as
  // a bad store since SQLite cannot open it (and a FIFO would block).
  const auto probe = [&]() -> Probe {
    closeDb();
    std::error_code sec;
    const auto st = fs::status(path_, sec);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
      return {Verdict::Corrupt, fs::is_directory(st) ? "a directory is in the way" : "not a regular file"};
    }
    const fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) {
      fs::create_directories(parent, sec);
      if (sec) return {Verdict::Unusable, "cannot create " + parent.string() + ": " + sec.message()};
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failure(db_, rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    Probe p = validateOrCreate(db_);
    if (p.verdict != Verdict::Good) return p;
    if (sqlite3_db_readonly(db_, "main") == 1) return {Verdict::Unusable, "the file is read-only"};
    // WAL lets a reader in one process run while the other writes; FULL syncs the log on each commit.
    // If WAL cannot be switched on (another process holding the file busy), the rollback journal
    // is just as safe, only slower.
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(db_, rc);
    if (!prepareStatements()) return {Verdict::Unusable, sqlite3_errmsg(db_)};
    return {Verdict::Good, {}};
  };

  Probe first = probe();
  if (first.verdict == Verdict::Good) return true;
  // SQLite's integrity report spans lines; the log gets exactly one.
  std::replace(first.reason.begin(), first.reason.end(), '\n', ' ');
  if (first.verdict == Verdict::Unusable) return unusable(first.reason);

  // Closing the last connection would fold a -wal into the damaged file; leave both as they were.
  if (db_ != nullptr) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  closeDb();
  std::string why;
  if (!moveAside(path_, why)) {
    logf("store: %s is not a usable store (%s) and could not be moved aside (%s); keeping values in memory "
         "for this run",
         path_.c_str(), first.reason.c_str(), why.c_str());
    return false;
  }
  Probe second = probe();
  if (second.verdict != Verdict::Good) {
    std::replace(second.reason.begin(), second.reason.end(), '\n', ' ');
    closeDb();
    logf("store: %s is not a usable store (%s); moved it to %s.corrupt but a fresh store failed too (%s); "
         "keeping values in memory for this run",
         path_.c_str(), first.reason.c_str(), path_.c_str(), second.reason.c_str());
    return false;
  }
  logf("store: %s is not a usable store (%s); moved it to %s.corrupt and started a fresh one", path_.c_str(),
       first.reason.c_str(), path_.c_str());
  return true;
}

void KeyValueStore::openMemory() {
  closeDb();
  if (sqlite3_open(":memory:", &db_) == SQLITE_OK &&
      sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr) == SQLITE_OK && prepareStatements()) {
    return;
  }
  // Out of memory or similar: every get answers the default and every set is dropped.
  closeDb();
}

bool KeyValueStore::prepareStatements() {
  const auto prepare = [&](const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
  };
  return prepare("SELECT value FROM kv WHERE key = ?1", &get_) &&
         prepare("INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)", &put_) &&
         prepare("SELECT key, type, value FROM kv", &all_);
}

void KeyValueStore::closeDb() {
  for (sqlite3_stmt** s : {&get_, &put_, &all_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

void KeyValueStore::reportError(const char* what, int rc) const {
  logf("store: %s failed on %s: %s", what, path_.c_str(), db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
}

bool KeyValueStore::getBool(std::string_view key) const { return getInt(key) != 0; }

std::int32_t KeyValueStore::getInt(std::string_view key) const {
  if (get_ == nullptr) return 0;
  StatementUse use(get_);
  int rc = bindText(get_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) return columnAsInt32(get_, 0);
  if (rc != SQLITE_DONE && !readErrorReported_) {
    // Reported once: a broken read would otherwise repeat every frame.
    readErrorReported_ = true;
    reportError("a read", rc);
  }
  return 0;
}

void KeyValueStore::setBool(std::string_view key, bool value) { put(key, "bool", value ? 1 : 0); }

void KeyValueStore::setInt(std::string_view key, std::int32_t value) { put(key, "int", value); }

void KeyValueStore::put(std::string_view key, std::string_view type, std::int32_t value) {
  if (put_ == nullptr) return;
  StatementUse use(put_);
  int rc = bindText(put_, 1, key);
  if (rc == SQLITE_OK) rc = bindText(put_, 2, type);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(put_, 3, value);
  if (rc == SQLITE_OK) rc = sqlite3_step(put_);
  if (rc != SQLITE_DONE) reportError("a write", rc);
}

void KeyValueStore::flush() {
  if (!persistent_ || db_ == nullptr) return;
  // PASSIVE never waits: if the other process is reading, the log is folded in on a later flush.
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) reportError("a flush", rc);
}

std::vector<KeyValueStore::Entry> KeyValueStore::entries() const {
  std::vector<Entry> out;
  if (all_ == nullptr) return out;
  StatementUse use(all_);
  int rc;
  while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
    const Type type = columnText(all_, 1) == "bool" ? Type::Bool : Type::Int;
    out.push_back({columnText(all_, 0), type, columnAsInt32(all_, 2)});
  }
  if (rc != SQLITE_DONE) reportError("listing the entries", rc);
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return out;
}

}  // namespace eng
