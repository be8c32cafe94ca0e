/*
 * Tests the SQLite-backed key-value store for typed values, atomic updates, odd stored data and
 * survival of a killed process. Most tests write through one connection and read back through a
 * new one, so they see what reached the file and not what an open store remembers. The
 * multi-process tests fork children that open the store themselves and report through their exit
 * status, which the parent collects before it inspects the result. Raw SQL plants values the
 * store's own setters could not write.
 */
#include "engine/services/key_value_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/sqlite_store.h"
#include "tests/engine/services/store_fixture.h"

namespace store_test {
namespace {
using eng::KeyValueStore;
using Type = KeyValueStore::Type;
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A child that counts the log lines it produced, so a failed write shows up as its exit status.
[[noreturn]] void exitWithLogCount(const std::function<void()>& body) {
  int lines = 0;
  eng::setLogSink([&](std::string_view line) {
    ++lines;
    std::fprintf(stderr, "child %d: %.*s\n", static_cast<int>(getpid()), static_cast<int>(line.size()), line.data());
  });
  body();
  // An exit status keeps only eight bits, so 256 lines would look like 0 without the cap; stopping
  // at 100 also leaves 101 and 102 free for checks made by a test body. _exit skips the exit
  // handlers and static destructors inherited from the parent.
  _exit(lines > 100 ? 100 : lines);
}

// Starts `count` children that wait for one gate and run `body(i)`; returns their pids. The gate opens
// when the returned function is called.
std::function<void()> forkGated(int count, const std::function<void(int)>& body, std::vector<pid_t>& children) {
  int gate[2];
  if (pipe(gate) != 0) return [] {};
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      // The read below ends when no write end is left open anywhere, so a child that kept its
      // inherited copy would block itself and its siblings for good.
      close(gate[1]);
      char byte;
      (void)!read(gate[0], &byte, 1);
      body(i);
      _exit(0);
    }
    children.push_back(pid);
  }
  close(gate[0]);
  const int writeEnd = gate[1];
  // No byte is ever sent: closing the last write end gives the waiting children end of file
  // together. Until this function is called they stay blocked, so call it before waiting for them.
  return [writeEnd] { close(writeEnd); };
}

void expectAllExitedZero(const std::vector<pid_t>& children) {
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child that died from a signal has no exit status, so this must hold before WEXITSTATUS
    // means anything.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "log lines or a failed check in child " << pid;
  }
}

TEST_F(StoreTest, ValuesRoundTripAndSurviveReopening) {
  {
    auto store = openStore(path());
    ASSERT_TRUE(store->status().saved()) << store->status().lastError;
    EXPECT_FALSE(store->getBool("never set"));
    EXPECT_EQ(store->getInt("never set"), 0);
    EXPECT_FALSE(store->read("never set").present);
    EXPECT_TRUE(store->setInt("level", 17));
    store->setInt("min", kMin);
    store->setInt("max", kMax);
    store->setInt("negative", -3);
    store->setBool("sound", true);
    store->setBool("music", false);
    store->setBool("switches type", true);
    // The last write decides both type and value: the entry is listed as Int 5 below, with no
    // trace of the earlier Bool.
    store->setInt("switches type", 5);
    store->setInt(std::string_view{}, 9);  // an empty key (even a null view) is still a key
    EXPECT_TRUE(store->flush());
  }
  auto store = openStore(path());
  EXPECT_EQ(store->getInt("level"), 17);
  EXPECT_EQ(store->getInt("min"), kMin);
  EXPECT_EQ(store->getInt("max"), kMax);
  EXPECT_EQ(store->getInt("negative"), -3);
  EXPECT_TRUE(store->getBool("sound"));
  EXPECT_FALSE(store->getBool("music"));
  EXPECT_EQ(store->getInt("sound"), 1);
  EXPECT_EQ(store->getInt(""), 9);
  EXPECT_FALSE(store->getBool("never set"));
  EXPECT_EQ(store->read("sound"), (KeyValueStore::Reading{true, Type::Bool, 1, true}));
  // Entries come back ordered by key, with the empty key first, whatever order they were written
  // in.
  EXPECT_EQ(store->entries(), (std::vector<KeyValueStore::Entry>{{"", Type::Int, 9},
                                                                 {"level", Type::Int, 17},
                                                                 {"max", Type::Int, kMax},
                                                                 {"min", Type::Int, kMin},
                                                                 {"music", Type::Bool, 0},
                                                                 {"negative", Type::Int, -3},
                                                                 {"sound", Type::Bool, 1},
                                                                 {"switches type", Type::Int, 5}}));
  EXPECT_TRUE(store->status().saved());
  EXPECT_TRUE(log_.empty());
}

TEST_F(StoreTest, ProcessKilledRightAfterFlushLosesNothing) {
  // The pipe tells the parent that flush has returned; killing the child earlier would test
  // nothing about flushed data.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = eng::openSqliteStore(path()).store;
    store->setInt("coins", 1234);
    store->setBool("no ads", true);
    store->raiseInt("level", 8);
    store->setIfAbsent("seeded", Type::Int, 3);
    store->flush();
    (void)!write(ready[1], "f", 1);
    // The child stays here with the store open, so its destructor never gets to write anything
    // that flush left behind.
    for (;;) pause();
  }
  // The parent must drop its own write end: if the child dies early, the read then returns 0 and
  // the test fails, where otherwise it would hang.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  // SIGKILL cannot be caught, so the child has no chance to close the database in an orderly way.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  auto store = openStore(path());
  EXPECT_EQ(store->getInt("coins"), 1234);
  EXPECT_TRUE(store->getBool("no ads"));
  EXPECT_EQ(store->getInt("level"), 8);
  EXPECT_EQ(store->getInt("seeded"), 3);
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(StoreTest, TwoProcessesWritingInterleavedLoseNoWrite) {
  constexpr int kKeys = 200;
  std::vector<pid_t> children;
  const auto go = forkGated(
      2,
      [&](int i) {
        // Separate prefixes keep the writers off each other's keys, so 2 * 200 = 400 entries must
        // remain and a smaller count means a lost write.
        const std::string prefix = i == 0 ? "a" : "b";
        exitWithLogCount([&] {  // both start together; neither has created the file yet
          auto store = eng::openSqliteStore(path()).store;
          for (int k = 0; k < kKeys; ++k) {
            store->setInt(prefix + std::to_string(k), k + 1);
            store->flush();
          }
        });
      },
      children);
  go();
  expectAllExitedZero(children);

  auto store = openStore(path());
  EXPECT_EQ(store->entries().size(), 2u * kKeys);
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kKeys; ++i) EXPECT_EQ(store->getInt(std::string(prefix) + std::to_string(i)), i + 1);
  }
}

// Two processes raise one key in turns, each to its own values (one the odd, one the even numbers): a raise
// that read and wrote in two steps would let a lower value land over a higher one.
TEST_F(StoreTest, RaisesFromTwoProcessesNeverLowerTheValue) {
  constexpr int kRaises = 200;
  { auto create = openStore(path()); }
  std::vector<pid_t> children;
  const auto go = forkGated(
      2,
      [&](int i) {
        exitWithLogCount([&] {
          auto store = eng::openSqliteStore(path()).store;
          for (int k = 1; k <= kRaises; ++k) {
            // Child 0 writes 1, 3, 5 up to 399 and child 1 writes 2, 4, 6 up to 400, so the final
            // value must be 400 whichever finishes last.
            const std::int32_t value = 2 * k - (i == 0 ? 1 : 0);
            if (!store->raiseInt("level", value)) _exit(101);
            // The other child may have raised the key further, so a higher value is fine; only a
            // lower one shows that a raise was undone.
            if (store->getInt("level") < value) _exit(102);  // lowered under us
          }
        });
      },
      children);
  go();
  expectAllExitedZero(children);
  EXPECT_EQ(openStore(path())->getInt("level"), 2 * kRaises);
}

// Each read-modify-write against what is stored, read back through a connection of its own.
TEST_F(StoreTest, ReadModifyWritesLookAtWhatIsStored) {
  struct Case {
    const char* what;
    const char* storedSql;  // SQL literal stored under "k" first; null: the key is missing
    std::function<bool(KeyValueStore&)> write;
    std::optional<std::int32_t> after;  // what "k" reads afterwards; nullopt: still missing
  };
  const auto raise = [](std::int32_t v) { return [v](KeyValueStore& s) { return s.raiseInt("k", v); }; };
  const auto seed = [](std::int32_t v) { return [v](KeyValueStore& s) { return s.setIfAbsent("k", Type::Int, v); }; };
  // A missing key is not treated as a stored 0: raising it to -4 stores -4, which a comparison
  // with 0 would reject. A NULL does count as present, so seeding leaves it and it reads 0. The
  // 7.5 row reads as 7, which is above 5, so the raise changes nothing.
  const Case cases[] = {
      {"raise a missing key", nullptr, raise(5), 5},
      {"raise above", "3", raise(5), 5},
      {"raise below keeps", "9", raise(5), 9},
      {"raise to the same", "5", raise(5), 5},
      {"raise over text (reads 0)", "'x'", raise(5), 5},
      {"raise below an odd value that reads higher", "7.5", raise(5), 7},
      {"raise a negative missing key", nullptr, raise(-4), -4},
      {"seed a missing key", nullptr, seed(1), 1},
      {"seed keeps a value", "20", seed(1), 20},
      {"seed keeps a zero", "0", seed(1), 0},
      {"seed keeps even a NULL", "NULL", seed(1), 0},
      {"replace what still reads as seen", "-5",
       [](KeyValueStore& s) { return s.replaceIf("k", s.read("k"), Type::Int, 1); }, 1},
      {"replace after another process changed it", "-5",
       [this](KeyValueStore& s) {
         // The reading is taken first and the row then changed from -5 to 12 behind the store's
         // back. replaceIf must compare with the row as it is now, find that it no longer matches
         // and leave 12 in place.
         const auto seen = s.read("k");
         rawExec(path(), "UPDATE kv SET value = 12 WHERE key = 'k'");
         return s.replaceIf("k", seen, Type::Int, 1);
       },
       12},
      {"replace a missing key as seen", nullptr,
       [](KeyValueStore& s) { return s.replaceIf("k", s.read("k"), Type::Int, 1); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the saved files so that no case sees the row left by the one before; openStore then
    // starts from an empty store.
    fs::remove_all(dir_ / "save");
    {
      auto store = openStore(path());
      if (c.storedSql != nullptr)
        rawExec(path(), std::string("INSERT INTO kv VALUES ('k', 'int', ") + c.storedSql + ")");
      // True means the operation went through, not that the value changed: the rows that keep the
      // old value expect it as well.
      EXPECT_TRUE(c.write(*store));
      EXPECT_TRUE(store->status().saved());
    }
    const auto reading = openStore(path())->read("k");
    EXPECT_EQ(reading.present, c.after.has_value());
    EXPECT_EQ(reading.value, c.after.value_or(0));
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(StoreTest, AbsurdValuesReadAsDocumented) {
  { auto create = openStore(path()); }
  struct Case {
    const char* key;
    const char* type;
    const char* literal;
    std::int32_t asInt;
    bool asBool;
    bool exact;
  };
  // Reals lose their fraction, so 2.75 reads 2 and 0.5 reads 0, and the bool follows that integer,
  // making 0.5 false. Numbers beyond 32 bits are clamped: 2147483648, one past the maximum, reads
  // as 2147483647. In these rows exact holds only where the stored value is an integer that fits,
  // so it tells a real 2147483647 from a clamped one.
  const Case cases[] = {
      {"text", "int", "'hello'", 0, false, false},
      {"blob", "int", "x'00ff10'", 0, false, false},
      {"null", "int", "NULL", 0, false, false},
      {"real", "int", "2.75", 2, true, false},
      {"small real", "int", "0.5", 0, false, false},
      {"huge real", "int", "1e300", kMax, true, false},
      {"tiny real", "int", "-1e300", kMin, true, false},
      {"int64 max", "int", "9223372036854775807", kMax, true, false},
      {"int64 min", "int", "-9223372036854775808", kMin, true, false},
      {"just over", "int", "2147483648", kMax, true, false},
      {"int32 max", "int", "2147483647", kMax, true, true},
      {"negative", "int", "-7", -7, true, true},
      {"odd type", "banana", "5", 5, true, true},
      {"bool nine", "bool", "9", 9, true, true},
  };
  std::string sql;
  for (const Case& c : cases) {
    sql += std::string("INSERT INTO kv VALUES ('") + c.key + "', '" + c.type + "', " + c.literal + ");";
  }
  sql += "INSERT INTO kv VALUES (x'6b6579', 'int', 1);";  // a key stored as a blob
  rawExec(path(), sql);

  auto store = openStore(path());
  for (const Case& c : cases) {
    EXPECT_EQ(store->getInt(c.key), c.asInt) << c.key;
    EXPECT_EQ(store->getBool(c.key), c.asBool) << c.key;
    EXPECT_EQ(store->read(c.key).exact, c.exact) << c.key;
    EXPECT_TRUE(store->read(c.key).present) << c.key;
  }
  const auto entries = store->entries();
  // The extra one is the row with the blob key, which must be listed and not dropped or end the
  // listing early.
  ASSERT_EQ(entries.size(), std::size(cases) + 1);
  for (const auto& e : entries) {
    if (e.key == "odd type") {
      // An unknown type name falls back to Int, while the bool row keeps its stored 9 instead of
      // being reduced to 1.
      EXPECT_EQ(e.type, Type::Int);
    } else if (e.key == "bool nine") {
      EXPECT_EQ(e, (KeyValueStore::Entry{"bool nine", Type::Bool, 9}));
    }
  }
  EXPECT_TRUE(log_.empty());
}

TEST(DefaultStorePath, FollowsXdgDataHomeElseHome) {
  const char* oldXdg = getenv("XDG_DATA_HOME");
  const char* oldHome = getenv("HOME");
  // The values are copied because setenv may invalidate the pointers getenv returned. The old
  // pointers are later compared with null only, to tell an unset variable from an empty one.
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  setenv("HOME", "/home/ann", 1);
  setenv("XDG_DATA_HOME", "/data/", 1);
  EXPECT_EQ(eng::defaultStorePath(), "/data/marblesort/store.sqlite");
  // A relative value is passed over in favour of HOME, the same result as when the variable is
  // unset. The case above shows that a trailing slash does not end up doubled in the path.
  setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(eng::defaultStorePath(), "/home/ann/.local/share/marblesort/store.sqlite");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(eng::defaultStorePath(), "/home/ann/.local/share/marblesort/store.sqlite");
  // Both variables belong to the whole test process, so they are put back, and removed again if
  // they were unset, before other tests read them.
  oldXdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace store_test
