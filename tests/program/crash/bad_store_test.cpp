// A save file the game did not leave as it was: garbage, cut short, something else in its place, or rows
// holding absurd values. A damaged store of ours (or a file of nothing but zero bytes) is moved aside to
// NAME.corrupt and the game plays on with a fresh one; odd values are read into their ranges and corrected
// in the file; anything that is not certainly a store of ours is refused — the game stops with exit 2 and a
// message naming the path, and leaves it exactly as it was.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "shell/store_keys.h"
#include "tests/program/crash/game_process.h"

namespace crash {
namespace {

enum class Outcome { Used, MovedAside, Refused };

struct BadStore {
  const char* name;
  std::function<void(const std::string& store)> spoil;
  Outcome outcome;
  std::vector<std::pair<const char*, long long>> after = {};  // Used / MovedAside: values in the file at the end
};

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string randomBytes(std::size_t n) {
  std::mt19937 rng(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

void truncateTo(const std::string& path, std::uintmax_t size) { fs::resize_file(path, size); }

std::function<void(const std::string&)> poke(const char* key, const char* type, const char* value) {
  return [=](const std::string& store) { pokeStore(store, key, type, value); };
}

// In place of the store: the store goes, `make` puts something else there.
std::function<void(const std::string&)> replaceWith(const std::function<void(const std::string&)>& make) {
  return [make](const std::string& s) {
    fs::remove(s);
    make(s);
  };
}

// Flips the last letter of `key` where the key index stores it: lookups through the index miss the row while
// `PRAGMA quick_check` still says ok.
void damageIndexEntry(const std::string& store, const std::string& key) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  long long root = 0;
  if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    root = sqlite3_column_int64(s, 0);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  ASSERT_GT(root, 0);
  std::ifstream in(store, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const std::size_t at = bytes.find(key, static_cast<std::size_t>(root - 1) * 4096);
  ASSERT_LT(at, static_cast<std::size_t>(root) * 4096);
  bytes[at + key.size() - 1] ^= 1;
  writeBytes(store, bytes);
}

const BadStore kBadStores[] = {
    // Damaged stores of ours and zero-filled files: moved aside.
    {"CutInsideTheHeader", [](const std::string& s) { truncateTo(s, 100); }, Outcome::MovedAside, {{"LevelOpen", 2}}},
    {"CutToOnePage", [](const std::string& s) { truncateTo(s, 4096); }, Outcome::MovedAside},
    {"PagesOverwritten",
     [](const std::string& s) {
       std::fstream f(s, std::ios::binary | std::ios::in | std::ios::out);
       f.seekp(4096);
       f << std::string(4096, 'Z');
     },
     Outcome::MovedAside},
    {"ADamagedIndex",
     [](const std::string& s) {
       pokeStore(s, "LevelOpen", "int", "20");
       damageIndexEntry(s, "FirstTimeLaunchKX");
     },
     Outcome::MovedAside,
     {{"LevelOpen", 2}}},
    {"NothingButZeroBytes", [](const std::string& s) { writeBytes(s, std::string(8192, '\0')); }, Outcome::MovedAside},
    // Not certainly ours: refused and left untouched.
    {"Garbage", [](const std::string& s) { writeBytes(s, randomBytes(8192)); }, Outcome::Refused},
    {"AText", [](const std::string& s) { writeBytes(s, "LevelOpen=335\n"); }, Outcome::Refused},
    {"ADirectory", replaceWith([](const std::string& s) { fs::create_directories(fs::path(s) / "inside"); }),
     Outcome::Refused},
    {"AFifo", replaceWith([](const std::string& s) { ASSERT_EQ(mkfifo(s.c_str(), 0644), 0); }), Outcome::Refused},
    {"ADeviceNode", replaceWith([](const std::string& s) {
       // A node of its own for /dev/null's device, so a fault cannot replace the real one.
       if (mknod(s.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
         GTEST_SKIP() << "cannot make a device node here (needs root): " << std::strerror(errno);
       }
     }),
     Outcome::Refused},
    {"ALinkToTheNullDevice", replaceWith([](const std::string& s) { fs::create_symlink("/dev/null", s); }),
     Outcome::Refused},
    {"ALinkToADirectory", replaceWith([](const std::string& s) {
       fs::create_directories(s + ".d");
       fs::create_symlink(s + ".d", s);
     }),
     Outcome::Refused},
    {"AnotherProgramsDatabase",
     replaceWith([](const std::string& s) { execSql(s, "CREATE TABLE notes (x); INSERT INTO notes VALUES (1);"); }),
     Outcome::Refused},
    // Files SQLite takes as they are.
    {"CutToNothing", [](const std::string& s) { truncateTo(s, 0); }, Outcome::Used},
    {"GarbageWriteAheadLog", [](const std::string& s) { writeBytes(s + "-wal", randomBytes(5000)); }, Outcome::Used},
    {"ALinkToTheStore",
     [](const std::string& s) {
       fs::rename(s, s + ".real");
       fs::create_symlink(s + ".real", s);
     },
     Outcome::Used},
    // Absurd values in a good file: read into range, corrected in the file.
    {"LevelOpenNegative", poke("LevelOpen", "int", "-5"), Outcome::Used, {{"LevelOpen", 2}}},
    {"LevelOpenZero", poke("LevelOpen", "int", "0"), Outcome::Used, {{"LevelOpen", 2}}},
    {"LevelOpenHuge", poke("LevelOpen", "int", "9000000000000000000"), Outcome::Used, {{"LevelOpen", 2147483647}}},
    // Where winning on through the Next button leaves it: a value of the game's own, kept.
    {"LevelOpenPastTheLastLevel", poke("LevelOpen", "int", "400"), Outcome::Used, {{"LevelOpen", 400}}},
    {"LevelOpenReal", poke("LevelOpen", "int", "2.7"), Outcome::Used, {{"LevelOpen", 2}}},
    {"LevelOpenText", poke("LevelOpen", "int", "'two'"), Outcome::Used, {{"LevelOpen", 2}}},
    {"LevelOpenBlob", poke("LevelOpen", "blob", "x'00ff'"), Outcome::Used, {{"LevelOpen", 2}}},
    {"LevelOpenNull", poke("LevelOpen", "int", "NULL"), Outcome::Used, {{"LevelOpen", 2}}},
    {"SelectedBallNegative", poke("SelectedBall", "int", "-1"), Outcome::Used, {{"SelectedBall", 1}}},
    {"SelectedBallZero", poke("SelectedBall", "int", "0"), Outcome::Used, {{"SelectedBall", 1}}},
    {"SelectedBallHuge", poke("SelectedBall", "int", "2147483647"), Outcome::Used, {{"SelectedBall", 3}}},
    {"SelectedBallPastTheLastTheme", poke("SelectedBall", "int", "99"), Outcome::Used, {{"SelectedBall", 3}}},
    {"SelectedBallText", poke("SelectedBall", "text", "'blue'"), Outcome::Used, {{"SelectedBall", 1}}},
    {"ThemeUnlockOddValues",
     [](const std::string& s) {
       pokeStore(s, "ThemeUnLock1", "bool", "'yes'");
       pokeStore(s, "ThemeUnLock2", "weird", "-3");
     },
     Outcome::Used,
     {{"ThemeUnLock1", 0}, {"ThemeUnLock2", 1}}},
    {"FirstRunMarkerText", poke("FirstTimeLaunchKX", "bool", "'no'"), Outcome::Used, {{"FirstTimeLaunchKX", 1}}},
    // A marker that reads false is no reason to seed over progress that is there.
    {"FirstRunMarkerFalseOverProgress",
     [](const std::string& s) {
       pokeStore(s, "LevelOpen", "int", "20");
       pokeStore(s, "SelectedBall", "int", "2");
       pokeStore(s, "ThemeUnLock1", "bool", "1");
       pokeStore(s, "FirstTimeLaunchKX", "bool", "0");
     },
     Outcome::Used,
     {{"LevelOpen", 20}, {"SelectedBall", 2}, {"ThemeUnLock1", 1}, {"FirstTimeLaunchKX", 1}}},
};

void PrintTo(const BadStore& b, std::ostream* os) { *os << b.name; }

// What is at `path` (not following a link): its kind, and its bytes, link target or entries.
std::string describe(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "nothing";
  std::string out = "mode " + std::to_string(st.st_mode) + " rdev " + std::to_string(st.st_rdev);
  if (S_ISLNK(st.st_mode)) out += " -> " + fs::read_symlink(path).string();
  if (S_ISREG(st.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    out += " bytes " + std::string(std::istreambuf_iterator<char>(in), {});
  }
  if (S_ISDIR(st.st_mode)) {
    for (const auto& e : fs::recursive_directory_iterator(path)) out += " " + e.path().string();
  }
  return out;
}

// Every name in the test's folder: nothing may appear beside a refused path (no backup, no journal).
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class BadStoreTest : public CrashTest, public ::testing::WithParamInterface<BadStore> {};

}  // namespace

TEST_P(BadStoreTest, MovedAsideUsedOrRefusedAndNeverAProblem) {
  const BadStore& c = GetParam();
  const std::string store = file("store.sqlite");
  {
    // A store as the game leaves it after a first launch.
    GameProcess first(store, file("first.txt", "at 0.5 end\n"), "off", file("first.log"));
    ASSERT_TRUE(exitedWith(first.wait(60), 0)) << describeStatus(first.status()) << "\n" << first.log();
  }
  c.spoil(store);
  if (IsSkipped()) return;

  const std::string dump = file("dump.json");
  const std::string replay =
      file("play.txt", withDump(std::string(kWinLevelOne) + "at 7.5 dump {DUMP}\nat 8 end\n", dump));
  const std::string before = describe(store);
  const auto namesBefore = namesIn(dir);
  GameProcess game(store, replay, "off", file("play.log"));
  const auto status = game.wait(60);

  if (c.outcome == Outcome::Refused) {
    ASSERT_TRUE(exitedWith(status, 2)) << describeStatus(status) << "\n" << game.log();
    EXPECT_NE(game.log().find(store), std::string::npos) << game.log();
    EXPECT_NE(game.log().find("left untouched"), std::string::npos) << game.log();
    EXPECT_EQ(describe(store), before);
    auto namesAfter = namesIn(dir);
    namesAfter.erase(std::remove(namesAfter.begin(), namesAfter.end(), "play.log"), namesAfter.end());
    EXPECT_EQ(namesAfter, namesBefore);
    return;
  }
  ASSERT_TRUE(exitedWith(status, 0)) << describeStatus(status) << "\n" << game.log();
  const nlohmann::json d = readJson(dump);
  ASSERT_FALSE(d.is_discarded()) << game.log();
  EXPECT_EQ(d["scene"], "PlayArea");
  EXPECT_EQ(d["popups"], nlohmann::json::array({"LevelComplete"})) << "level 1 was not won";
  EXPECT_GE(d["store"]["LevelOpen"].get<long long>(), 2);
  EXPECT_EQ(fs::exists(store + ".corrupt"), c.outcome == Outcome::MovedAside);
  // Every saved key now holds a whole number in its range, in the file itself.
  for (const keys::Range& r : keys::Ranges) {
    const auto v = peekStoreInt(store, r.key);
    ASSERT_TRUE(v.has_value()) << r.key << " is not an integer in the file";
    EXPECT_GE(*v, r.lo) << r.key;
    EXPECT_LE(*v, r.hi) << r.key;
  }
  for (const auto& [key, value] : c.after) EXPECT_EQ(peekStoreInt(store, key), value) << key;
}

INSTANTIATE_TEST_SUITE_P(Stores, BadStoreTest, ::testing::ValuesIn(kBadStores),
                         [](const ::testing::TestParamInfo<BadStore>& i) { return std::string(i.param.name); });

}  // namespace crash
