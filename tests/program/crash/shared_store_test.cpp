// Two processes on one store at once, from the very first launch (both create the file): neither loses
// the other's writes and neither takes the other's file for a broken one.
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/services/key_value_store.h"
#include "engine/services/sqlite_store.h"
#include "tests/program/crash/game_process.h"

namespace crash {
namespace {

class SharedStoreTest : public CrashTest {};

// Level select → theme picker → theme 3 (locked) → its rewarded video → reward → close: theme 3 unlocked
// and chosen.
constexpr const char* kUnlockThemeThree =
    "at 1.2 tap @play\n"
    "at 3.0 tap @theme\n"
    "at 4.5 tap @theme:3\n"
    "at 5.0 ad reward\n"
    "at 5.1 ad close\n"
    "at 6.0 end\n";

// On the play screen of the level given with --level: skip by rewarded video, so the level complete popup
// comes up and raises "LevelOpen".
constexpr const char* kSkipTheLevel =
    "at 2.0 tap @skip\n"
    "at 2.5 ad reward\n"
    "at 2.6 ad close\n"
    "at 3.0 end\n";

}  // namespace

// Two games finish a level at the same moment, one level 10 and one level 20, on a save where "LevelOpen" is
// 10: whichever writes last, the save ends with level 21 open, never 11.
TEST_F(SharedStoreTest, TwoGamesUnlockingAtOnceKeepTheHigherLevel) {
  constexpr int kPairs = 100;
  const std::string replay = file("skip.txt", kSkipTheLevel);
  for (int pair = 0; pair < kPairs; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    const std::string store = file("pair" + std::to_string(pair) + ".sqlite");
    {
      const auto kv = eng::openSqliteStore(store).store;
      ASSERT_TRUE(kv);
      kv->setInt("LevelOpen", 10);
      kv->setInt("SelectedBall", 1);
      kv->setBool("ThemeUnLock1", false);
      kv->setBool("ThemeUnLock2", false);
      kv->setBool("FirstTimeLaunchKX", true);
    }
    GameProcess ten(store, replay, "instant", file("ten.log"), {"--level", "10"});
    GameProcess twenty(store, replay, "instant", file("twenty.log"), {"--level", "20"});
    ASSERT_TRUE(exitedWith(ten.wait(60), 0)) << describeStatus(ten.status()) << "\n" << ten.log();
    ASSERT_TRUE(exitedWith(twenty.wait(60), 0)) << describeStatus(twenty.status()) << "\n" << twenty.log();
    EXPECT_EQ(peekStoreInt(store, "LevelOpen"), 21) << "the lower unlock landed over the higher one";
    fs::remove(store);
  }
}

TEST_F(SharedStoreTest, TwoGamesAtOnceKeepEachOthersProgress) {
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string store = file("store" + std::to_string(round) + ".sqlite");
    // One wins level 1 while the other unlocks theme 3, both from a store that does not exist yet.
    GameProcess winner(store, file("win.txt", std::string(kWinLevelOne) + "at 7.5 end\n"), "off", file("win.log"));
    GameProcess unlocker(store, file("theme.txt", kUnlockThemeThree), "instant", file("theme.log"));
    ASSERT_TRUE(exitedWith(winner.wait(60), 0)) << describeStatus(winner.status()) << "\n" << winner.log();
    ASSERT_TRUE(exitedWith(unlocker.wait(60), 0)) << describeStatus(unlocker.status()) << "\n" << unlocker.log();

    const std::string dump = file("dump.json");
    GameProcess after(store, file("after.txt", withDump("at 0.5 dump {DUMP}\nat 1 end\n", dump)), "off",
                      file("after.log"));
    ASSERT_TRUE(exitedWith(after.wait(60), 0)) << after.log();
    const nlohmann::json d = readJson(dump);
    ASSERT_FALSE(d.is_discarded()) << after.log();
    EXPECT_EQ(d["store"]["LevelOpen"], 2) << "the win was lost";
    EXPECT_EQ(d["store"]["ThemeUnLock2"], true) << "the theme unlock was lost";
    EXPECT_EQ(d["store"]["SelectedBall"], 3) << "the theme choice was lost";
    EXPECT_FALSE(fs::exists(store + ".corrupt"));
  }
}

// The same through the store alone, with many more writes racing: two processes open a store that does not
// exist yet at the same moment and each commits its own keys while the other does.
TEST_F(SharedStoreTest, TwoWritersAtOnceLoseNoWrite) {
  constexpr int kWrites = 150;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string store = file("kv" + std::to_string(round) + ".sqlite");
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
      children[w] = ::fork();
      ASSERT_GE(children[w], 0);
      if (children[w] == 0) {
        ::close(gate[1]);
        char c;
        [[maybe_unused]] const ssize_t r = ::read(gate[0], &c, 1);  // returns when the parent opens the gate
        const auto kv = eng::openSqliteStore(store).store;
        if (!kv) ::_exit(4);
        const std::string prefix = w == 0 ? "a" : "b";
        for (int i = 0; i < kWrites; ++i) {
          kv->setInt(prefix + std::to_string(i), i);
          kv->setBool("flag" + prefix, i % 2 == 1);
        }
        kv->flush();
        ::_exit(kv->status().saved() ? 0 : 3);
      }
    }
    ::close(gate[0]);
    ::close(gate[1]);  // both start now
    for (pid_t child : children) {
      int st = 0;
      ASSERT_EQ(::waitpid(child, &st, 0), child);
      EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "a writer " << describeStatus(st);
    }

    EXPECT_FALSE(fs::exists(store + ".corrupt"));
    const auto kv = eng::openSqliteStore(store).store;
    ASSERT_TRUE(kv);
    int missing = 0;
    for (const char* prefix : {"a", "b"})
      for (int i = 0; i < kWrites; ++i) missing += kv->getInt(prefix + std::to_string(i)) != i ? 1 : 0;
    EXPECT_EQ(missing, 0) << "writes lost";
    EXPECT_TRUE(kv->getBool("flaga"));
    EXPECT_TRUE(kv->getBool("flagb"));
  }
}

}  // namespace crash
