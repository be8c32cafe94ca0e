/*
 * Checks the key-value store against real SQLite files: round trips, a killed process, two writers
 * at once, damaged or foreign files, out-of-range values and a location that can't be used. The
 * fixture gives a test its own temporary folder and collects log lines, because the store reports
 * trouble by logging; many tests therefore count lines as well as values. Child processes can't
 * share that list, so they report through their exit status. Reopening a path is how the tests
 * tell what reached the disk from what was only in memory.
 */
#include "engine/services/key_value_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {
namespace fs = std::filesystem;
using eng::KeyValueStore;
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A missing file gives an empty string, just like an empty one, so callers check that the file
// exists first.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces what was there. The temporary stream closes at the end of the statement, so the bytes
// can be read back at once; the parent folder must already exist.
void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Runs SQL on the file behind the store's back, as another program (or a damaged disk) would.
void rawExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // Copied before sqlite3_free releases the text. The check on rc comes last because a failed
  // ASSERT returns at once, which would skip the free and the close.
  const std::string message = err != nullptr ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// A child that counts the log lines it produced, so a failed write shows up as its exit status.
[[noreturn]] void exitWithLogCount(const std::function<void()>& body) {
  // Captured by reference, which is sound because this function never returns. The new sink
  // replaces the fixture's, which the child inherited through fork.
  int lines = 0;
  eng::setLogSink([&](std::string_view line) {
    ++lines;
    std::fprintf(stderr, "child %d: %.*s\n", static_cast<int>(getpid()), static_cast<int>(line.size()), line.data());
  });
  body();
  // An exit status keeps only eight bits, so 256 lines would read as 0, a success; the cap
  // prevents that. _exit also skips the test framework's own shutdown, and the child never reaches
  // TearDown, which would delete the folder the parent still uses.
  _exit(lines > 100 ? 100 : lines);
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be a writable array: mkdtemp replaces the X's in place with the name it made.
    char tmpl[] = "/tmp/kvstore-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    previous_ = eng::setLogSink([this](std::string_view line) { log_.emplace_back(line); });
  }
  void TearDown() override {
    // The sink set in SetUp captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    eng::setLogSink(std::move(previous_));
    fs::remove_all(dir_);
  }
  // In a folder that does not exist yet, so every test also covers creating the parents.
  [[nodiscard]] std::string path() const { return (dir_ / "save" / "store.sqlite").string(); }

  fs::path dir_;
  // Lines logged in this process since SetUp. A forked child writes to its own copy, which the
  // parent never sees.
  std::vector<std::string> log_;
  eng::LogSink previous_;
};

TEST_F(StoreTest, ValuesRoundTripAndSurviveReopening) {
  {
    // The inner scope closes the first store, so the reads below come from a fresh one on the same
    // file.
    KeyValueStore store(path());
    ASSERT_TRUE(store.isPersistent());
    EXPECT_FALSE(store.getBool("never set"));
    EXPECT_EQ(store.getInt("never set"), 0);
    store.setInt("level", 17);
    store.setInt("min", kMin);
    store.setInt("max", kMax);
    store.setInt("negative", -3);
    store.setBool("sound", true);
    store.setBool("music", false);
    // The last setter decides the type as well as the value: the entry is listed below as Int 5,
    // with no trace of the Bool.
    store.setBool("switches type", true);
    store.setInt("switches type", 5);
    store.setInt(std::string_view{}, 9);  // an empty key (even a null view) is still a key
    store.flush();
  }
  KeyValueStore store(path());
  EXPECT_EQ(store.getInt("level"), 17);
  EXPECT_EQ(store.getInt("min"), kMin);
  EXPECT_EQ(store.getInt("max"), kMax);
  EXPECT_EQ(store.getInt("negative"), -3);
  EXPECT_TRUE(store.getBool("sound"));
  EXPECT_FALSE(store.getBool("music"));
  EXPECT_EQ(store.getInt("sound"), 1);
  EXPECT_EQ(store.getInt(""), 9);
  EXPECT_FALSE(store.getBool("never set"));
  using T = KeyValueStore::Type;
  // Entries come sorted by key, the empty key first. "never set" is absent, so reading a key
  // doesn't create it.
  EXPECT_EQ(store.entries(), (std::vector<KeyValueStore::Entry>{{"", T::Int, 9},
                                                                {"level", T::Int, 17},
                                                                {"max", T::Int, kMax},
                                                                {"min", T::Int, kMin},
                                                                {"music", T::Bool, 0},
                                                                {"negative", T::Int, -3},
                                                                {"sound", T::Bool, 1},
                                                                {"switches type", T::Int, 5}}));
  EXPECT_TRUE(log_.empty());
}

TEST_F(StoreTest, ProcessKilledRightAfterFlushLosesNothing) {
  // The child writes a byte here only after its flush, so the parent can't kill it too early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeyValueStore store(path());
    store.setInt("coins", 1234);
    store.setBool("no ads", true);
    store.flush();
    (void)!write(ready[1], "f", 1);
    // Keeps the store open until the kill. If the child left this block, the destructor could save
    // the values and hide a flush that did nothing.
    for (;;) pause();
  }
  // With the parent's copy of the write end closed, a child that dies early makes the read return
  // 0 and the test fail; otherwise it would block forever.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  KeyValueStore store(path());
  EXPECT_EQ(store.getInt("coins"), 1234);
  EXPECT_TRUE(store.getBool("no ads"));
  // The message is built only when the check fails, so front() isn't called on an empty list.
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(StoreTest, TwoProcessesWritingInterleavedLoseNoWrite) {
  constexpr int kKeys = 200;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (const char* prefix : {"a", "b"}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(go[1]);
      char byte;
      (void)!read(go[0], &byte, 1);  // both start together; neither has created the file yet
      // Doesn't return, which keeps the child from going on with the loop and forking children of
      // its own.
      exitWithLogCount([&] {
        KeyValueStore store(path());
        for (int i = 0; i < kKeys; ++i) {
          // Values start at 1 because a lost key reads as 0: with plain i, a missing "a0" would
          // look correct.
          store.setInt(std::string(prefix) + std::to_string(i), i + 1);
          // Flushing after each write gives the two processes many chances to meet at the file,
          // not just one at the end.
          store.flush();
        }
      });
    }
    children.push_back(pid);
  }
  close(go[0]);
  // One byte for each child, as each reads exactly one.
  ASSERT_EQ(write(go[1], "gg", 2), 2);
  close(go[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "log lines in the writer";
  }

  KeyValueStore store(path());
  EXPECT_EQ(store.entries().size(), 2u * kKeys);
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kKeys; ++i) EXPECT_EQ(store.getInt(std::string(prefix) + std::to_string(i)), i + 1);
  }
}

struct BadFile {
  // Also becomes part of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  // Called with the parent folder in place and nothing yet at the path.
  std::function<void(const std::string& path)> make;
};
// Test names and failure messages show the case's name instead of its bytes.
void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

class BadStoreFileTest : public StoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadStoreFileTest, IsMovedAsideWithOneLogLineAndAFreshStoreWorks) {
  fs::create_directories(fs::path(path()).parent_path());
  GetParam().make(path());
  // False for the directory case, which has no bytes of its own to compare.
  const bool wasFile = fs::is_regular_file(path());
  const std::string before = wasFile ? readFile(path()) : "";
  const bool hadWal = fs::exists(path() + "-wal");
  const std::string walBefore = hadWal ? readFile(path() + "-wal") : "";
  // Making the bad file may itself open a store, so only lines from the opening below are counted.
  log_.clear();
  {
    KeyValueStore store(path());
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find(".corrupt"), std::string::npos) << log_[0];
    EXPECT_EQ(log_[0].find('\n'), std::string::npos) << log_[0];
    ASSERT_TRUE(store.isPersistent());
    // In the stale log case a 99 here would mean the old write-ahead log had been replayed.
    EXPECT_EQ(store.getInt("level"), 0);
    store.setInt("level", 3);
  }
  ASSERT_TRUE(fs::exists(path() + ".corrupt"));
  // Moved untouched: the player's old file is still there for someone to look at.
  if (wasFile) {
    const std::string after = readFile(path() + ".corrupt");
    // Compared inside EXPECT_TRUE so that a failure prints the sizes and not thousands of raw
    // bytes.
    EXPECT_TRUE(after == before) << "the moved file changed: " << before.size() << " bytes became " << after.size();
  }
  if (hadWal) {
    EXPECT_TRUE(readFile(path() + ".corrupt-wal") == walBefore) << "its write-ahead log was not kept with it";
  }
  KeyValueStore again(path());
  EXPECT_EQ(again.getInt("level"), 3);
  // Still the one line from before: the second opening accepts the fresh store and moves nothing
  // aside.
  EXPECT_EQ(log_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStoreFileTest,
    ::testing::Values(
        BadFile{"garbage",
                [](const std::string& p) {
                  // A fixed formula gives the same bytes on each run. The first is 0, so the file
                  // can't begin with SQLite's header text.
                  std::string bytes;
                  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919) % 251);
                  writeFile(p, bytes);
                }},
        BadFile{"short_garbage", [](const std::string& p) { writeFile(p, "not a db"); }},
        BadFile{"truncated_store",
                [](const std::string& p) {
                  {
                    KeyValueStore store(p);
                    for (int i = 0; i < 400; ++i) store.setInt("key number " + std::to_string(i), i);
                  }
                  ASSERT_FALSE(fs::exists(p + "-wal"));  // folded into the main file on close
                  // Torn inside the last page: the schema still reads, only a check of the pages notices.
                  const auto size = fs::file_size(p);
                  // More than three pages of 4096 bytes, so cutting 1000 off the end leaves the
                  // first pages whole.
                  ASSERT_GT(size, 3u * 4096u);
                  fs::resize_file(p, size - 1000);
                }},
        BadFile{"garbage_with_stale_wal",
                [](const std::string& p) {
                  // A crash leaves committed values in the -wal file; if the main file is then damaged,
                  // that log must not be replayed into the fresh store.
                  {
                    KeyValueStore store(p);
                    store.setInt("level", 99);
                    // Copied while the store is open, since closing it folds the log into the main
                    // file and removes it.
                    fs::copy_file(p + "-wal", p + ".saved-wal");
                  }
                  writeFile(p, std::string(8192, 'x'));
                  // Put back under the name SQLite looks for, next to a main file that is now 8192
                  // bytes of x.
                  fs::rename(p + ".saved-wal", p + "-wal");
                }},
        BadFile{"foreign_schema",
                [](const std::string& p) {
                  // A healthy database, but without the store's table: being readable isn't enough
                  // to be accepted.
                  rawExec(p, "CREATE TABLE scores (player TEXT, points INTEGER);"
                             "INSERT INTO scores VALUES ('ann', 10);");
                }},
        BadFile{"our_id_wrong_table",
                [](const std::string& p) {
                  // The table name is right but it has two columns, where the rows inserted in
                  // AbsurdValuesReadAsDocumented have three.
                  rawExec(p, "PRAGMA application_id = 1297304406; CREATE TABLE kv (k TEXT, v BLOB);");
                }},
        BadFile{"directory", [](const std::string& p) {
                  fs::create_directories(p);
                  // Makes the folder non-empty, so it can't simply be removed as an empty one
                  // could.
                  writeFile(fs::path(p) / "inside", "x");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, AbsurdValuesReadAsDocumented) {
  { KeyValueStore create(path()); }
  struct Case {
    const char* key;
    const char* type;
    // SQL text, pasted into the statement unquoted so that it can be a number, a string, a blob or
    // NULL.
    const char* literal;
    std::int32_t asInt;
    bool asBool;
  };
  // Integers are clamped to 32 bits, so 2147483648 reads as kMax; reals also drop their fraction,
  // so 2.75 reads as 2. The bool follows the resulting int: 0.5 becomes 0 and therefore false.
  // Text, blobs and NULL read as 0.
  const Case cases[] = {
      {"text", "int", "'hello'", 0, false},
      {"blob", "int", "x'00ff10'", 0, false},
      {"null", "int", "NULL", 0, false},
      {"real", "int", "2.75", 2, true},
      {"small real", "int", "0.5", 0, false},
      {"huge real", "int", "1e300", kMax, true},
      {"tiny real", "int", "-1e300", kMin, true},
      {"int64 max", "int", "9223372036854775807", kMax, true},
      {"int64 min", "int", "-9223372036854775808", kMin, true},
      {"just over", "int", "2147483648", kMax, true},
      {"negative", "int", "-7", -7, true},
      {"odd type", "banana", "5", 5, true},
      {"bool nine", "bool", "9", 9, true},
  };
  std::string sql;
  for (const Case& c : cases) {
    // Nothing is escaped here, so a key or type added to the table must not contain a single
    // quote.
    sql += std::string("INSERT INTO kv VALUES ('") + c.key + "', '" + c.type + "', " + c.literal + ");";
  }
  sql += "INSERT INTO kv VALUES (x'6b6579', 'int', 1);";  // a key stored as a blob
  rawExec(path(), sql);

  KeyValueStore store(path());
  for (const Case& c : cases) {
    EXPECT_EQ(store.getInt(c.key), c.asInt) << c.key;
    EXPECT_EQ(store.getBool(c.key), c.asBool) << c.key;
  }
  const auto entries = store.entries();
  // The extra one is the row whose key is a blob: it is listed too, not dropped.
  ASSERT_EQ(entries.size(), std::size(cases) + 1);
  for (const auto& e : entries) {
    // A type name the store doesn't know is listed as Int, while a Bool keeps its stored 9 and
    // isn't reduced to 1.
    if (e.key == "odd type") {
      EXPECT_EQ(e.type, KeyValueStore::Type::Int);
    } else if (e.key == "bool nine") {
      EXPECT_EQ(e, (KeyValueStore::Entry{"bool nine", KeyValueStore::Type::Bool, 9}));
    }
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(StoreTest, UnusableLocationFallsBackToMemoryWithOneLogLine) {
  // With a plain file in the parent's place, the folder for the store can't be created.
  writeFile(dir_ / "save", "a file where the folder should be");
  KeyValueStore store(path());
  EXPECT_FALSE(store.isPersistent());
  EXPECT_EQ(log_.size(), 1u);
  store.setInt("level", 4);
  store.flush();
  EXPECT_EQ(store.getInt("level"), 4);
  // Writing and flushing in memory add no lines, so the player's log isn't filled by later saves.
  EXPECT_EQ(log_.size(), 1u);
}

TEST(DefaultStorePath, FollowsXdgDataHomeElseHome) {
  const char* oldXdg = getenv("XDG_DATA_HOME");
  const char* oldHome = getenv("HOME");
  // Copied because the setenv calls below may invalidate what getenv returned. The pointers then
  // serve only to tell an unset variable from an empty one.
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  setenv("HOME", "/home/ann", 1);
  // The trailing slash must not be doubled in the resulting path.
  setenv("XDG_DATA_HOME", "/data/", 1);
  EXPECT_EQ(eng::defaultStorePath(), "/data/marblesort/store.sqlite");
  setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(eng::defaultStorePath(), "/home/ann/.local/share/marblesort/store.sqlite");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(eng::defaultStorePath(), "/home/ann/.local/share/marblesort/store.sqlite");
  // The environment belongs to the whole process, so it's put back for tests that run later; a
  // variable that was unset is unset again, not left empty.
  oldXdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
