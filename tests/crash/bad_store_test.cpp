// A save file the game did not leave as it was: garbage, cut short, something else in its place, or rows
// holding absurd values. Whatever it finds, the game boots, goes home → level select → a level and plays
// on; a file that is not a usable store is moved aside to NAME.corrupt.
#include <fstream>
#include <functional>
#include <random>

#include "tests/crash/game_process.h"

namespace crash {
namespace {

struct BadStore {
  const char* name;
  std::function<void(const std::string& store)> spoil;
  bool movedAside;   // the file is not a usable store: NAME.corrupt must exist afterwards
  bool levelOneOpen;  // the values leave level 1 open, so the level can be won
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

const BadStore kBadStores[] = {
    // Files that are not a usable store.
    {"Garbage", [](const std::string& s) { writeBytes(s, randomBytes(8192)); }, true, true},
    {"AText", [](const std::string& s) { writeBytes(s, "LevelOpen=335\n"); }, true, true},
    {"CutInsideTheHeader", [](const std::string& s) { truncateTo(s, 100); }, true, true},
    {"CutToOnePage", [](const std::string& s) { truncateTo(s, 4096); }, true, true},
    {"PagesOverwritten",
     [](const std::string& s) {
       std::fstream f(s, std::ios::binary | std::ios::in | std::ios::out);
       f.seekp(4096);
       f << std::string(4096, 'Z');
     },
     true, true},
    {"ADirectory",
     [](const std::string& s) {
       fs::remove(s);
       fs::create_directories(fs::path(s) / "inside");
     },
     true, true},
    {"AnotherProgramsDatabase",
     [](const std::string& s) {
       fs::remove(s);
       execSql(s, "CREATE TABLE notes (x); INSERT INTO notes VALUES (1);");
     },
     true, true},
    // Files SQLite takes as they are.
    {"CutToNothing", [](const std::string& s) { truncateTo(s, 0); }, false, true},
    {"GarbageWriteAheadLog", [](const std::string& s) { writeBytes(s + "-wal", randomBytes(5000)); }, false, true},
    // Absurd values in a good file.
    {"LevelOpenNegative", poke("LevelOpen", "int", "-5"), false, false},
    {"LevelOpenZero", poke("LevelOpen", "int", "0"), false, false},
    {"LevelOpenHuge", poke("LevelOpen", "int", "9000000000000000000"), false, true},
    {"LevelOpenPastTheLastLevel", poke("LevelOpen", "int", "400"), false, true},
    {"LevelOpenReal", poke("LevelOpen", "int", "2.7"), false, true},
    {"LevelOpenText", poke("LevelOpen", "int", "'two'"), false, false},
    {"LevelOpenBlob", poke("LevelOpen", "blob", "x'00ff'"), false, false},
    {"LevelOpenNull", poke("LevelOpen", "int", "NULL"), false, false},
    {"SelectedBallNegative", poke("SelectedBall", "int", "-1"), false, true},
    {"SelectedBallZero", poke("SelectedBall", "int", "0"), false, true},
    {"SelectedBallHuge", poke("SelectedBall", "int", "2147483647"), false, true},
    {"SelectedBallText", poke("SelectedBall", "text", "'blue'"), false, true},
    {"ThemeUnlockOddValues",
     [](const std::string& s) {
       pokeStore(s, "ThemeUnLock1", "bool", "'yes'");
       pokeStore(s, "ThemeUnLock2", "weird", "-3");
     },
     false, true},
    {"FirstRunMarkerText", poke("FirstTimeLaunchKX", "bool", "'no'"), false, true},
};

void PrintTo(const BadStore& b, std::ostream* os) { *os << b.name; }

class BadStoreTest : public CrashTest, public ::testing::WithParamInterface<BadStore> {};

}  // namespace

TEST_P(BadStoreTest, TheGameBootsAndPlaysOn) {
  const BadStore& c = GetParam();
  const std::string store = file("store.sqlite");
  {
    // A store as the game leaves it after a first launch.
    GameProcess first(store, file("first.txt", "at 0.5 end\n"), "off", file("first.log"));
    ASSERT_TRUE(exitedWith(first.wait(60), 0)) << describeStatus(first.status()) << "\n" << first.log();
  }
  c.spoil(store);

  const std::string dump = file("dump.json");
  const std::string toLevelSelect = "at 1.2 tap @play\nat 3.0 tap @level:1\n";
  const std::string replay = c.levelOneOpen ? std::string(kWinLevelOne) + "at 7.5 dump {DUMP}\nat 8 end\n"
                                            : toLevelSelect + "at 5 dump {DUMP}\nat 5.5 end\n";
  GameProcess game(store, file("play.txt", withDump(replay, dump)), "off", file("play.log"));
  ASSERT_TRUE(exitedWith(game.wait(60), 0)) << describeStatus(game.status()) << "\n" << game.log();
  const nlohmann::json d = readJson(dump);
  ASSERT_FALSE(d.is_discarded()) << game.log();
  if (c.levelOneOpen) {
    EXPECT_EQ(d["scene"], "PlayArea");
    EXPECT_EQ(d["popups"], nlohmann::json::array({"LevelComplete"})) << "level 1 was not won";
    EXPECT_GE(d["store"]["LevelOpen"].get<long long>(), 2);
  } else {
    EXPECT_EQ(d["scene"], "LevelScreen");
  }
  EXPECT_EQ(fs::exists(store + ".corrupt"), c.movedAside);
}

INSTANTIATE_TEST_SUITE_P(Stores, BadStoreTest, ::testing::ValuesIn(kBadStores),
                         [](const ::testing::TestParamInfo<BadStore>& i) { return std::string(i.param.name); });

}  // namespace crash
