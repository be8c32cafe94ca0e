// Runs the real marblesort binary headless, the way people and scripts use it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/services/tmpfs_mount.h"

namespace fs = std::filesystem;

namespace {
struct RunResult {
  int status = -1;
  std::string out;     // standard output
  std::string err;     // standard error
  std::string output;  // both, standard output first
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a shell command line, its standard error kept apart from its standard output.
RunResult runCommand(const std::string& command) {
  const fs::path errFile = fs::temp_directory_path() / ("marblesort-stderr-" + std::to_string(::getpid()));
  const std::string cmd = command + " 2>" + errFile.string();
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.err = slurp(errFile);
  fs::remove(errFile);
  r.output = r.out + r.err;
  return r;
}

RunResult run(const std::string& args) { return runCommand(std::string(MARBLESORT_BINARY) + " " + args); }

// The same with the environment changed first (`env` arguments, e.g. "-u DISPLAY HOME=/x").
RunResult runWithEnv(const std::string& env, const std::string& args) {
  return runCommand("env " + env + " " + MARBLESORT_BINARY + " " + args);
}

std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ProgramRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("marblesort-run-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string file(const std::string& name, const std::string& text = "") {
    const fs::path p = dir / name;
    if (!text.empty()) std::ofstream(p) << text;
    return p.string();
  }
  static nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
  }
  fs::path dir;
};

// Home → level select → level 1 → two tube taps, then a dump and a screenshot.
const char* kPlayLevelOne =
    "at 1.2 tap @play\n"
    "at 3.0 tap @level:1\n"
    "at 5.0 tap @tube:1\n"
    "at 5.3 tap @tube:2\n"
    "at 6.5 shot {SHOT}\n"
    "at 6.5 dump {DUMP}\n"
    "at 7 end\n";

std::string fill(std::string t, const std::string& shot, const std::string& dump) {
  t.replace(t.find("{SHOT}"), 6, shot);
  t.replace(t.find("{DUMP}"), 6, dump);
  return t;
}
}  // namespace

TEST_F(ProgramRuns, ABadOptionPrintsUsageAndExitsTwo) {
  const RunResult r = run("--frobnicate");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("usage: marblesort"), std::string::npos);
}

TEST_F(ProgramRuns, AMalformedReplayLineIsReportedBeforeTheRunStarts) {
  const std::string replay = file("bad.txt", "at 1 tap @play\nat 2 tap 5\n");
  const RunResult r = run("--headless --replay " + replay);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find(replay + ":2: tap takes X Y or @control"), std::string::npos) << r.output;
}

TEST_F(ProgramRuns, AMissingAssetsFolderSaysWhereItLooked) {
  const RunResult r = run("--headless --until 1 --assets " + (dir / "nothing-here").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("nothing-here"), std::string::npos) << r.output;
}

TEST_F(ProgramRuns, TappingAControlThatIsNotOnScreenIsAnErrorAtItsLine) {
  const std::string replay = file("r.txt", "at 1.5 tap @next\nat 2 end\n");
  const RunResult r = run("--headless --seed 1 --store " + file("s.sqlite") + " --replay " + replay);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find(replay + ":1: control 'next' is not visible"), std::string::npos) << r.output;
}

TEST_F(ProgramRuns, AReplayPlaysTheGameWritesAScreenshotAndTheSameSeedGivesTheSameDump) {
  const std::string dumpA = file("a.json"), dumpB = file("b.json"), shot = file("shot.png");
  const std::string replay = file("r.txt", fill(kPlayLevelOne, shot, dumpA));
  const RunResult a = run("--headless --seed 7 --ads instant --store " + file("a.sqlite") + " --replay " + replay);
  ASSERT_EQ(a.status, 0) << a.output;
  const std::string replayB = file("rb.txt", fill(kPlayLevelOne, shot, dumpB));
  const RunResult b = run("--headless --seed 7 --ads instant --store " + file("b.sqlite") + " --replay " + replayB);
  ASSERT_EQ(b.status, 0) << b.output;

  const auto ja = readJson(dumpA), jb = readJson(dumpB);
  ASSERT_FALSE(ja.is_discarded());
  EXPECT_EQ(ja, jb);
  EXPECT_EQ(ja["scene"], "PlayArea");
  EXPECT_EQ(ja["board"]["level"], 1);
  EXPECT_EQ(ja["globals"]["SelectedLevel"], 1);

  std::ifstream png(shot, std::ios::binary);
  char sig[8] = {};
  png.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

TEST_F(ProgramRuns, ARecordedRunReplaysToTheSameFinalState) {
  const std::string firstDump = file("first.json"), secondDump = file("second.json"), rec = file("rec.txt");
  const std::string replay = file("r.txt",
                                  "at 1.2 tap @play\nat 2.9 drag 300 300 300 600 0.4\nat 4 tap @level:1\n"
                                  "at 6 tap @tube:1\nat 6.4 key back\nat 8 end\n");
  const RunResult a = run("--headless --seed 3 --store " + file("a.sqlite") + " --replay " + replay + " --record " +
                          rec + " --dump " + firstDump);
  ASSERT_EQ(a.status, 0) << a.output;
  const RunResult b =
      run("--headless --seed 3 --store " + file("b.sqlite") + " --replay " + rec + " --dump " + secondDump);
  ASSERT_EQ(b.status, 0) << b.output;
  const auto ja = readJson(firstDump), jb = readJson(secondDump);
  ASSERT_FALSE(ja.is_discarded());
  EXPECT_EQ(ja, jb);
}

// Home to a won level 1 without a pointer, by the keyboard and by a gamepad: the level select screen's
// focus starts on level 1, the play screen's cursor on tube 1; the interstitial goes with the back key.
TEST_F(ProgramRuns, HomeToAWonLevelOneByKeysAloneAndByAGamepadAlone) {
  struct Case {
    const char* how;
    const char* lines;
  };
  const Case cases[] = {
      {"keys",
       "at 1.2 key Return\nat 2.8 key space\nat 3.3 key Escape\nat 4.5 key Right\nat 4.6 key Right\n"
       "at 4.7 key Return\nat 4.9 key Left\nat 5.0 key Return\nat 6.5 dump {DUMP}\nat 7.3 key Return\n"
       "at 7.7 dump {NEXT}\nat 7.8 end\n"},
      {"gamepad",
       "at 1.2 pad start\nat 2.8 pad a\nat 3.3 pad b\nat 4.5 pad dpright\nat 4.6 pad dpright\n"
       "at 4.7 pad a\nat 4.9 pad dpleft\nat 5.0 pad a\nat 6.5 dump {DUMP}\nat 7.3 pad a\nat 7.7 dump {NEXT}\n"
       "at 7.8 end\n"},
  };
  for (const Case& c : cases) {
    std::string text = c.lines;
    const std::string dump = file(std::string(c.how) + ".json"), next = file(std::string(c.how) + "-next.json");
    text.replace(text.find("{DUMP}"), 6, dump);
    text.replace(text.find("{NEXT}"), 6, next);
    const std::string replay = file(std::string(c.how) + ".txt", text);
    const RunResult r = run("--headless --seed 1 --ads instant --store " + file(std::string(c.how) + ".sqlite") +
                            " --replay " + replay);
    ASSERT_EQ(r.status, 0) << c.how << ": " << r.output;
    const auto won = readJson(dump), then = readJson(next);
    ASSERT_FALSE(won.is_discarded()) << c.how;
    EXPECT_EQ(won["popups"], nlohmann::json::array({"LevelComplete"})) << c.how;
    EXPECT_EQ(won["store"]["LevelOpen"], 2) << c.how;
    EXPECT_EQ(won["focus"], "next") << c.how;
    EXPECT_EQ(won["hint"], nullptr) << c.how;
    EXPECT_EQ(then["board"]["level"], 2) << c.how << ": Next pressed";
    EXPECT_EQ(then["focus"], "tube:1") << c.how;
  }
}

TEST_F(ProgramRuns, KeysAndPadButtonsAreRecordedByNameAndReplayToTheSameState) {
  const std::string firstDump = file("first.json"), secondDump = file("second.json"), rec = file("rec.txt");
  const std::string replay = file("r.txt",
                                  "at 1.2 key Down\nat 1.3 key return\nat 2.8 pad dpright\nat 2.9 key Keypad Enter\n"
                                  "at 3.5 pad b\nat 4.5 key Tab\nat 4.6 key Shift+Tab\nat 4.7 key h\nat 4.8 pad y\n"
                                  "at 5 end\n");
  const RunResult a = run("--headless --seed 3 --ads instant --store " + file("a.sqlite") + " --replay " + replay +
                          " --record " + rec + " --dump " + firstDump);
  ASSERT_EQ(a.status, 0) << a.output;
  std::ifstream in(rec);
  std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* line : {" key Down\n", " key Return\n", " pad dpright\n", " pad b\n", " key Tab\n",
                           " key Shift+Tab\n", " key h\n", " pad y\n"})
    EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;
  const RunResult b = run("--headless --seed 3 --ads instant --store " + file("b.sqlite") + " --replay " + rec +
                          " --dump " + secondDump);
  ASSERT_EQ(b.status, 0) << b.output;
  const auto ja = readJson(firstDump), jb = readJson(secondDump);
  ASSERT_FALSE(ja.is_discarded());
  EXPECT_EQ(ja, jb);
  EXPECT_EQ(ja["board"]["level"], 1);
  EXPECT_TRUE(ja["hint"].is_array()) << ja["hint"];
}

// Home → level select → level 1: the level button logs its fixed line ("Button clicked ENDED").
const char* kToLevelOne = "at 1.2 tap @play\nat 3.0 tap @level:1\nat 4 end\n";

TEST_F(ProgramRuns, StandardOutputCarriesOnlyTheDumpAndTheLogGoesToStandardError) {
  const std::string replay = file("r.txt", kToLevelOne);
  const RunResult plain = run("--headless --seed 1 --store " + file("a.sqlite") + " --replay " + replay);
  ASSERT_EQ(plain.status, 0) << plain.output;
  EXPECT_EQ(plain.out, "");
  // A run where nothing went wrong logs nothing: the clicks and the stand-ins' notes are --verbose's.
  EXPECT_EQ(plain.err, "");

  const RunResult dumped = run("--headless --seed 1 --store " + file("b.sqlite") + " --replay " + replay + " --dump -");
  ASSERT_EQ(dumped.status, 0) << dumped.output;
  const auto json = nlohmann::json::parse(dumped.out, nullptr, false);
  ASSERT_FALSE(json.is_discarded()) << dumped.out;
  EXPECT_EQ(json["globals"]["SelectedLevel"], 1);

  const RunResult help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: marblesort", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
}

TEST_F(ProgramRuns, QuietAndVerboseSetHowMuchIsLogged) {
  const std::string replay = file("r.txt", kToLevelOne);
  const struct {
    const char* option;
    bool info;   // the game's fixed lines
    bool debug;  // each replayed event, the folders in use
  } cases[] = {{"", false, false}, {"--quiet", false, false}, {"--verbose", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const RunResult r = run(std::string("--headless --seed 1 ") + c.option + " --store " +
                            file(std::string("s") + c.option + ".sqlite") + " --replay " + replay);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find("Button clicked ENDED") != std::string::npos, c.info) << r.err;
    EXPECT_EQ(r.err.find("replay: " + replay + ":2: at 3 tap @level:1") != std::string::npos, c.debug) << r.err;
    EXPECT_EQ(r.err.find("assets: " MARBLESORT_SOURCE_DIR "/assets") != std::string::npos, c.debug) << r.err;
  }
}

// The version comes from the top entry of the package's changelog, as the package's own does.
TEST_F(ProgramRuns, VersionPrintsTheChangelogsVersionAndExitsZero) {
  std::ifstream changelog(MARBLESORT_SOURCE_DIR "/debian/changelog");
  std::string heading;
  std::getline(changelog, heading);  // marblesort (1.2.3) unstable; urgency=medium
  const auto open = heading.find('('), close = heading.find(')');
  ASSERT_TRUE(heading.rfind("marblesort (", 0) == 0 && close != std::string::npos) << heading;
  const std::string version = heading.substr(open + 1, close - open - 1);

  const RunResult r = run("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "marblesort " + version + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_NE(run("--help").out.find("--version"), std::string::npos);
}

// A window with no sound device: one warning line of ours, none of the sound library's own (they are
// debug lines, shown with --verbose). SDL is held to ALSA and to a card that does not exist, so the run
// finds no device on any machine; the window is SDL's dummy one.
TEST_F(ProgramRuns, WithoutASoundDeviceTheWindowSaysSoInOneLine) {
  const struct {
    const char* option;
    std::optional<std::size_t> lines;  // on standard error, where the count is known
    bool warning;                      // ours: "audio: no sound (...)"
    bool alsaDebug;                    // the sound library's own lines, as debug lines of ours
  } cases[] = {{"", 1, true, false}, {"--quiet", 0, false, false}, {"--verbose", std::nullopt, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const RunResult r = runWithEnv("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa AUDIODEV=hw:99",
                                   std::string("--until 0.3 ") + c.option + " --store " + file("s.sqlite"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("audio: no sound (") != std::string::npos, c.warning) << r.err;
    if (c.lines) {
      EXPECT_EQ(lineCount(r.err), *c.lines) << r.err;
    }
    EXPECT_EQ(r.err.find("audio: ALSA ") != std::string::npos, c.alsaDebug) << r.err;
  }
}

// A window's run leaves the save file in the game's data folder and makes no other folder: none empty
// (as SDL's preference folder was), none in the home folder.
TEST_F(ProgramRuns, AWindowRunMakesNoFolderButTheSaveFilesOwn) {
  const fs::path home = dir / "home", data = dir / "data";
  fs::create_directories(home);
  fs::create_directories(data);
  const RunResult r = runWithEnv(
      "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=" + home.string() + " XDG_DATA_HOME=" + data.string(),
      "--until 0.3");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(fs::is_regular_file(data / "marblesort" / "store.sqlite"));
  for (const fs::path& top : {home, data}) {
    for (const auto& e : fs::recursive_directory_iterator(top)) {
      if (e.is_directory()) {
        EXPECT_FALSE(fs::is_empty(e.path())) << e.path();
      }
    }
  }
  EXPECT_TRUE(fs::is_empty(home));
}

// Whichever way a headless run ends, the temporary folder it made (its writable folder, and its save file
// when --store is not given) is gone afterwards.
TEST_F(ProgramRuns, EveryWayARunEndsRemovesItsTemporaryFolder) {
  fs::create_directories(dir / "a-folder");
  const struct {
    const char* name;
    std::string args;
    int status;
  } cases[] = {
      {"played to its end", "--headless --until 1", 0},
      {"with its own store", "--headless --until 1 --store " + file("s.sqlite"), 0},
      {"a replay error while it ran", "--headless --replay " + file("r.txt", "at 1.5 tap @next\nat 2 end\n"), 2},
      {"a store it refuses", "--headless --until 1 --store " + (dir / "a-folder").string(), 2},
      {"a dump it cannot write", "--headless --until 1 --dump " + (dir / "none" / "d.json").string(), 1},
  };
  const fs::path tmp = dir / "tmp";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(tmp);
    const RunResult r = runWithEnv("TMPDIR=" + tmp.string(), c.args);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_TRUE(fs::is_empty(tmp)) << fs::directory_iterator(tmp)->path();
  }
}

// Without a display the game says so in one line and leaves the user's folders as they were: no save file,
// no writable folder (the default store lives under XDG_DATA_HOME, or HOME/.local/share without it).
TEST_F(ProgramRuns, WithoutADisplayTheGameSaysSoInOneLineAndCreatesNothing) {
  for (const bool xdg : {true, false}) {
    SCOPED_TRACE(xdg ? "XDG_DATA_HOME set" : "HOME only");
    const fs::path home = dir / (xdg ? "home-xdg" : "home"), data = dir / "data";
    fs::create_directories(home);
    fs::create_directories(data);
    const std::string env = std::string("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") +
                            (xdg ? "XDG_DATA_HOME=" + data.string() : "-u XDG_DATA_HOME") + " HOME=" + home.string();
    const RunResult r = runWithEnv(env, "");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(lineCount(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(home)) << fs::directory_iterator(home)->path();
    EXPECT_TRUE(fs::is_empty(data));
  }
}

TEST_F(ProgramRuns, ThePlayScriptWithoutADisplaySaysWhatToDoBeforeBuildingAnything) {
  const RunResult r = runCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME=" + dir.string() +
                                 " " MARBLESORT_SOURCE_DIR "/play");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");  // nothing installed, configured or built
  EXPECT_EQ(lineCount(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("xvfb-run"), std::string::npos) << r.err;
}

TEST_F(ProgramRuns, LevelThreeThirtySixStartsOnTheFifteenTubeBoardItIsPlayedOnAfterThreeThirtyFive) {
  const RunResult r = run("--headless --seed 2 --level 336 --until 3 --store " + file("s.sqlite") + " --dump -");
  ASSERT_EQ(r.status, 0) << r.output;
  const auto d = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(d.is_discarded());
  EXPECT_EQ(d["scene"], "PlayArea");
  EXPECT_EQ(d["board"]["level"], 336);
  EXPECT_EQ(d["board"]["tubeCount"], 15);
  EXPECT_EQ(d["board"]["ballCount"], 52);
}

// The option itself saves nothing: a run started on a level, with no input, leaves the same saved keys as
// a plain launch does, on a fresh store and on one with progress.
TEST_F(ProgramRuns, StartingOnALevelSavesNothingALaunchDoesNotSave) {
  auto storeAfter = [&](const std::string& store, const std::string& extra) {
    const RunResult r = run("--headless --seed 1 --until 2 --store " + store + " " + extra + " --dump -");
    EXPECT_EQ(r.status, 0) << r.output;
    return nlohmann::json::parse(r.out, nullptr, false)["store"];
  };
  EXPECT_EQ(storeAfter(file("fresh-level.sqlite"), "--level 50"), storeAfter(file("fresh.sqlite"), ""));

  // Progress made by play (a skip of level 3 raises "LevelOpen" to 4), then a run on level 200.
  const std::string played = file("played.sqlite");
  const std::string skip = file("skip.txt", "at 2 tap @skip\nat 2.5 ad reward\nat 2.6 ad close\nat 5 end\n");
  ASSERT_EQ(run("--headless --ads instant --level 3 --replay " + skip + " --store " + played).status, 0);
  const auto before = storeAfter(played, "");
  EXPECT_EQ(before["LevelOpen"], 4);
  EXPECT_EQ(storeAfter(played, "--level 200"), before);
}

// While the level complete popup is up over the won board, the board is still the level just won and
// SelectedLevel already names the next one.
TEST_F(ProgramRuns, TheDumpedBoardNamesTheLevelItWasBuiltFor) {
  const std::string dump = file("d.json");
  const std::string skip =
      file("skip.txt", "at 2 tap @skip\nat 2.5 ad reward\nat 2.6 ad close\nat 5 dump " + dump + "\nat 5 end\n");
  const RunResult r = run("--headless --ads instant --level 5 --replay " + skip + " --store " + file("s.sqlite"));
  ASSERT_EQ(r.status, 0) << r.output;
  const auto d = readJson(dump);
  ASSERT_EQ(d["popups"], nlohmann::json::array({"LevelComplete"}));
  EXPECT_EQ(d["board"]["level"], 5);
  EXPECT_EQ(d["globals"]["SelectedLevel"], 6);
}

// A background stops the game's clock but not the session's: a replay's later lines still come, however
// long the background lasts, and the game time in the dump is the time it was in the foreground.
TEST_F(ProgramRuns, AReplayRunsOnThroughABackgroundOfAnyLength) {
  const std::string dump = file("d.json");
  const std::string replay = file("r.txt",
                                  "at 1 background\nat 20000 foreground\nat 20000.5 tap @play\n"
                                  "at 20003 dump " +
                                      dump + "\nat 20003 end\n");
  const RunResult r = run("--headless --seed 1 --store " + file("s.sqlite") + " --replay " + replay);
  ASSERT_EQ(r.status, 0) << r.output;
  const auto d = readJson(dump);
  EXPECT_EQ(d["scene"], "LevelScreen");
  EXPECT_NEAR(d["time"].get<double>(), 4.0, 1e-6);
}

// --record writes the tick each input came on, so its file replays on the same ticks at any length of
// session, across a background too: recording the replay of a recording gives the same file again.
TEST_F(ProgramRuns, ARecordingReplaysOnItsOwnTicksAfterTenThousandSeconds) {
  std::string taps = "at 1.2 tap @play\nat 4000 background\nat 6000 foreground\n";
  for (int k = 0; k < 40; ++k) {
    // Presses and moves in the level grid at times that fall between ticks, long after launch.
    const double t = 10000 + k * 0.1 + 0.0001 * k;
    taps += "at " + std::to_string(t) + " drag 300 " + std::to_string(700 - k) + " 300 " + std::to_string(500 + k) +
            " 0.05\n";
  }
  const std::string first = file("first.txt"), second = file("second.txt");
  const std::string dumpA = file("a.json"), dumpB = file("b.json");
  const std::string replay = file("r.txt", taps + "at 10010 end\n");
  const RunResult a = run("--headless --seed 5 --store " + file("a.sqlite") + " --replay " + replay + " --record " +
                          first + " --dump " + dumpA);
  ASSERT_EQ(a.status, 0) << a.output;
  const RunResult b = run("--headless --seed 5 --store " + file("b.sqlite") + " --replay " + first + " --record " +
                          second + " --dump " + dumpB);
  ASSERT_EQ(b.status, 0) << b.output;
  EXPECT_EQ(slurp(first), slurp(second));
  EXPECT_EQ(readJson(dumpA), readJson(dumpB));
  EXPECT_NE(slurp(first).find("at 10003.9"), std::string::npos) << "the drags were recorded";
}

// Input the program must refuse stops it before the game starts, with exit status 2 and a message saying
// which option or which line of which file.
TEST_F(ProgramRuns, RefusedInputExitsTwoNamingTheOptionOrTheLine) {
  fs::create_directories(dir / "folder");
  const std::string drag = file("drag.txt", "at 1 drag 0 0 10 10 100000000000\n");
  const std::string far = file("far.txt", "at 1 tap 3.5e38 1\n");
  const std::string nul = file("nul.txt", std::string("at 1 dump a\0b.json\n", 19));
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"--headless --replay " + (dir / "folder").string(),
       (dir / "folder").string() + ": is a folder, not a replay file"},
      {"--headless --replay " + drag, drag + ":1: drag seconds '100000000000' are past 1e9"},
      {"--headless --replay " + far, far + ":1: coordinate '3.5e38' lies beyond 100000 pixels"},
      {"--headless --replay " + nul, nul + ":1: control character 0x00 in the line"},
      {"--headless --until inf", "--until needs a time in seconds"},
      {"--headless --until 1 --size 16384x16384", "--size takes WxH with each side from 16 to 4096"},
      {"--headless --until 1 --level 2147483647", "--level takes a level number from 1 to 100000"},
      {"--headless --until 1 --level 0", "--level takes a level number from 1 to 100000"},
  };
  for (const auto& c : cases) {
    const RunResult r = run(c.args + " --store " + file("s.sqlite"));
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir / "s.sqlite")) << c.args << ": the game started";
  }
}

// The program finds the source tree's assets from anywhere in the build tree it was built in (an
// out-of-tree build is such a tree); a copy outside it (as an install is) does not look there.
TEST_F(ProgramRuns, AProgramInItsBuildTreeFindsTheSourceAssetsWhereverItLies) {
  const fs::path inside = fs::path(MARBLESORT_BINARY_DIR) / ("assets-search-" + std::to_string(::getpid())) / "a" / "b";
  const fs::path outside = dir / "elsewhere" / "bin";
  for (const fs::path& folder : {inside, outside}) {
    fs::create_directories(folder);
    fs::copy_file(MARBLESORT_BINARY, folder / "marblesort");
  }
  const std::string source = MARBLESORT_SOURCE_DIR "/assets";
  const RunResult in =
      runCommand((inside / "marblesort").string() + " --headless --until 1 --verbose --store " + file("in.sqlite"));
  const RunResult out =
      runCommand((outside / "marblesort").string() + " --headless --until 1 --verbose --store " + file("out.sqlite"));
  fs::remove_all(inside.parent_path().parent_path());
  EXPECT_EQ(in.status, 0) << in.output;
  EXPECT_NE(in.err.find("assets: " + source), std::string::npos) << in.err;
  // Outside, the installed folder is used if this machine has one; the source tree's never.
  EXPECT_EQ(out.output.find(source), std::string::npos) << out.output;
}

// Every file the game names is checked at start: one missing or damaged stops the program before anything
// is shown (exit 1, no save file made), naming that file and what is wrong with it.
TEST_F(ProgramRuns, AMissingOrDamagedAssetStopsTheStartNamingTheFile) {
  const fs::path source = MARBLESORT_SOURCE_DIR "/assets";
  const auto cut = [](const fs::path& p, double part) {
    fs::resize_file(p, static_cast<std::uintmax_t>(static_cast<double>(fs::file_size(p)) * part));
  };
  const auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
  const auto flipMiddleByte = [](const fs::path& p) {
    std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
    const auto middle = static_cast<std::streamoff>(fs::file_size(p) / 2);
    f.seekg(middle);
    const char c = static_cast<char>(f.get() ^ 0x20);
    f.seekp(middle);
    f.put(c);
  };
  const struct {
    const char* file;
    std::function<void(const fs::path&)> damage;
    const char* reason;
  } cases[] = {
      {"PA_TestTube.png", [](const fs::path& p) { fs::remove(p); }, "missing"},
      {"LCS_Next.png", [&](const fs::path& p) { cut(p, 0.5); }, "truncated"},
      {"TS_Close.png", [&](const fs::path& p) { write(p, "garbage"); }, "not a PNG image"},
      {"LS_Level_Open.png", flipMiddleByte, "damaged"},
      {"TS_Icon_Video.png", [&](const fs::path& p) { write(p, ""); }, "empty file"},
      {"MONTSERRAT-SEMIBOLD.TTF", [](const fs::path& p) { fs::remove(p); }, "missing"},
      {"MONTSERRAT-SEMIBOLD.TTF", [&](const fs::path& p) { cut(p, 0.9); }, "truncated"},
      {"BGMusic.mp3", [&](const fs::path& p) { cut(p, 0.3); }, "truncated"},
      {"tap button.mp3", [](const fs::path& p) { fs::remove(p); }, "missing"},
      {"particle_texture4.plist", [&](const fs::path& p) { write(p, "<particles"); }, "does not parse"},
      {"particle_spark.png", [](const fs::path& p) { fs::remove(p); }, "missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.reason);
    const fs::path assets = dir / "assets";
    fs::remove_all(assets);
    fs::copy(source, assets);
    c.damage(assets / c.file);
    const fs::path store = dir / "s.sqlite";
    const RunResult r = run("--headless --until 1 --assets " + assets.string() + " --store " + store.string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.err.find("the assets in " + assets.string() + " are incomplete or damaged"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(std::string("  ") + c.file + ": " + c.reason), std::string::npos) << r.err;
    EXPECT_EQ(lineCount(r.err), 2u) << "one file named: " << r.err;
    EXPECT_FALSE(fs::exists(store));
  }
}

// A long session keeps a window of its recent records for the dump, with a count of them all beside it,
// so memory stays flat: 1200 taps of the music switch, each with its tap sound.
TEST_F(ProgramRuns, TheDumpKeepsTheRecentEffectsAndCountsThemAll) {
  std::string taps;
  for (int k = 0; k < 1200; ++k) taps += "at " + std::to_string(1.5 + k * 0.05) + " tap @music\n";
  const std::string replay = file("r.txt", taps + "at 70 end\n");
  const RunResult r = run("--headless --seed 1 --store " + file("s.sqlite") + " --replay " + replay + " --dump -");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto d = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(d.is_discarded());
  EXPECT_EQ(d["audio"]["effects"].size(), 1000u);
  EXPECT_EQ(d["audio"]["effects"].back(), "tap button.mp3");
  EXPECT_EQ(d["audio"]["effectsCount"], 1200);
  EXPECT_EQ(d["adsCount"], d["ads"].size());  // a handful of ad calls: all of them kept
  EXPECT_EQ(d["hostCount"], 0);
}

TEST_F(ProgramRuns, ARecordingThatCannotBeWrittenEndsTheRunWithStatusOne) {
  const std::string where = (dir / "no-such-folder" / "rec.txt").string();
  const RunResult r = run("--headless --until 1 --store " + file("s.sqlite") + " --record " + where);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.err.find("marblesort: cannot write " + where), std::string::npos) << r.err;
}

namespace {

TEST_F(ProgramRuns, ProgressThatCannotBeSavedIsToldInTheDumpAndTheExitStatus) {
  // The save file's folder cannot be made: a file stands where it should be.
  file("blocked", "a file, not a folder");
  const std::string store = (dir / "blocked" / "store.sqlite").string();
  const std::string dump = file("state.json");
  const RunResult r = run("--headless --until 2 --store " + store + " --dump " + dump);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("progress could not be saved"), std::string::npos) << r.output;
  const nlohmann::json d = readJson(dump);
  ASSERT_TRUE(d.contains("saving")) << d.dump();
  EXPECT_EQ(d["saving"]["saved"], false);
  EXPECT_NE(d["saving"]["lastError"].get<std::string>().find(store), std::string::npos);
  EXPECT_EQ(d["store"]["LevelOpen"], 1) << "the game played on with its values in memory";
}

}  // namespace

namespace {

// ---- The save file ---------------------------------------------------------------------------------------

// Nothing the run writes may land on the save file or the files SQLite keeps beside it, by whatever path
// reaches them: the run is refused before it starts, in one line naming both, and the save file stays.
TEST_F(ProgramRuns, AnOutputThatWouldWriteOverTheSaveFileIsRefusedBeforeTheRun) {
  const std::string store = (dir / "save" / "s.sqlite").string();
  ASSERT_EQ(run("--headless --until 1 --store " + store).status, 0);
  const std::string saved = slurp(store);
  fs::create_symlink("save/s.sqlite", dir / "link");
  fs::create_hard_link(store, dir / "hard");
  fs::create_symlink("save/s.sqlite-wal", dir / "log-link");  // to nothing while no game runs
  const std::string viaDots = (dir / "save" / ".." / "save" / "s.sqlite").string();
  const std::string link = (dir / "link").string(), hard = (dir / "hard").string();
  const std::string logLink = (dir / "log-link").string(), shot = (dir / "shot.png").string();
  const std::string dumpLine = file("dump.txt", "at 0.5 shot " + shot + "\nat 1 dump " + link + "\nat 2 end\n");
  const std::string shotLine = file("shot.txt", "at 1 shot " + store + "-journal\nat 0.5 shot " + shot + "\n");
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"--dump " + viaDots, "marblesort: --dump " + viaDots + " would write over the save file " + store},
      {"--dump " + link, "marblesort: --dump " + link + " would write over the save file " + store},
      {"--dump " + hard, "marblesort: --dump " + hard + " would write over the save file " + store},
      {"--dump " + store + "-shm",
       "marblesort: --dump " + store + "-shm would write over the save file " + store + "-shm"},
      {"--record " + store, "marblesort: --record " + store + " would write over the save file " + store},
      {"--record " + logLink, "marblesort: --record " + logLink + " would write over the save file " + store + "-wal"},
      {"--replay " + dumpLine, dumpLine + ":2: dump " + link + " would write over the save file " + store},
      {"--replay " + shotLine,
       shotLine + ":1: shot " + store + "-journal would write over the save file " + store + "-journal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = run("--headless --until 3 --store " + store + " " + c.args);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(r.err, c.message + "\n");
    EXPECT_TRUE(slurp(store) == saved) << "the save file changed";
    EXPECT_FALSE(fs::exists(shot)) << "the run started";
  }
}

// --replay reads a regular file only, and no further than a line too long to be one: a FIFO nobody writes to
// would keep the start waiting for ever, a device would be read as replay text.
TEST_F(ProgramRuns, AReplayIsARegularFileOfLinesOfAtMost4096Bytes) {
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string longLine = file("long.txt", "at 1 tap " + std::string(5000, '1') + " 2\nat 2 end\n");
  const struct {
    std::string replay;
    std::string message;
  } cases[] = {
      {fifo, "marblesort: --replay " + fifo + ": is a FIFO, not a replay file"},
      {"/dev/null", "marblesort: --replay /dev/null: is a device, not a replay file"},
      {longLine, longLine + ":1: the line is longer than 4096 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replay);
    const RunResult r = runCommand(std::string("timeout 60 ") + MARBLESORT_BINARY + " --headless --store " +
                                   file("s.sqlite") + " --replay " + c.replay);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(r.err, c.message + "\n");
    EXPECT_FALSE(fs::exists(dir / "s.sqlite"));
  }
}

// A replay as a Windows editor saves it, with a byte-order mark and CRLF line ends, plays as the plain one.
TEST_F(ProgramRuns, AReplayWithAByteOrderMarkAndCrlfLineEndsPlaysAsThePlainOne) {
  std::string crlf = "\xEF\xBB\xBF";
  for (const char c : std::string(kToLevelOne)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const RunResult plain = run("--headless --seed 1 --store " + file("a.sqlite") + " --replay " +
                              file("plain.txt", kToLevelOne) + " --dump -");
  const RunResult windows =
      run("--headless --seed 1 --store " + file("b.sqlite") + " --replay " + file("crlf.txt", crlf) + " --dump -");
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(windows.status, 0) << windows.err;
  EXPECT_EQ(nlohmann::json::parse(windows.out, nullptr, false), nlohmann::json::parse(plain.out, nullptr, false));
}

// A save file path that names a folder (a slash at its end) is refused before any folder is made.
TEST_F(ProgramRuns, ASaveFilePathThatNamesAFolderIsRefusedBeforeAnythingIsMade) {
  const std::string store = (dir / "x" / "s.sqlite").string() + "/";
  const RunResult r = run("--headless --until 1 --store " + store);
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.err.find("cannot use " + store + " as the save file: the path names a folder"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir / "x"));
}

// Past the level table every level is played on 15 tubes, and winning one opens the next: "LevelOpen" holds
// the game's own value, read back as written, not taken for a damaged one and lowered.
TEST_F(ProgramRuns, LevelsPastTheTableArePlayedOnFifteenTubesAndTheirUnlockIsKept) {
  const std::string skip = file("skip.txt", "at 2 tap @skip\nat 2.5 ad reward\nat 2.6 ad close\nat 5 end\n");
  const std::string toLevels = file("levels.txt", "at 1.2 tap @play\nat 3 end\n");
  for (const int level : {336, 337, 500, 100000}) {
    SCOPED_TRACE(level);
    const std::string store = file("s" + std::to_string(level) + ".sqlite");
    const RunResult won = run("--headless --seed 1 --ads instant --level " + std::to_string(level) + " --replay " +
                              skip + " --store " + store + " --dump -");
    ASSERT_EQ(won.status, 0) << won.err;
    const auto d = nlohmann::json::parse(won.out, nullptr, false);
    EXPECT_EQ(d["board"]["level"], level);
    EXPECT_EQ(d["board"]["tubeCount"], 15);
    EXPECT_EQ(d["board"]["ballCount"], 52);
    EXPECT_EQ(d["store"]["LevelOpen"], level + 1);

    const RunResult later = run("--headless --replay " + toLevels + " --store " + store + " --dump -");
    ASSERT_EQ(later.status, 0) << later.err;
    const auto e = nlohmann::json::parse(later.out, nullptr, false);
    EXPECT_EQ(e["scene"], "LevelScreen");
    EXPECT_EQ(e["store"]["LevelOpen"], level + 1);
    EXPECT_EQ(later.err.find("corrected"), std::string::npos) << later.err;
  }
}

// A save file of ours on a disk that cannot be written (full, or mounted read-only): the game shows the
// progress on it, a run that had nothing to save exits 0, and only a value that changes is left unsaved.
TEST_F(ProgramRuns, ASaveFileOnADiskThatCannotBeWrittenIsShownAndOnlyRealChangesWait) {
  const std::string skip = file("skip.txt", "at 2 tap @skip\nat 2.5 ad reward\nat 2.6 ad close\nat 5 end\n");
  const std::string toLevels = file("levels.txt", "at 1.2 tap @play\nat 3 end\n");
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "full" : "read-only");
    const fs::path disk = dir / (full ? "full" : "read-only");
    fs::create_directories(disk);
    store_test::TmpfsMount mount(disk.string(), std::size_t{512} * 1024);
    if (!mount.mounted()) GTEST_SKIP() << mount.error() << ": the disk needs a tmpfs of its own";
    const std::string store = (disk / "s.sqlite").string();
    ASSERT_EQ(run("--headless --ads instant --level 49 --replay " + skip + " --store " + store).status, 0);
    ASSERT_TRUE(full ? mount.fill((disk / "filler").string()) > 0 : mount.setReadOnly(true));

    const RunResult shown = run("--headless --replay " + toLevels + " --store " + store + " --dump -");
    EXPECT_EQ(shown.status, 0) << shown.err;
    const auto d = nlohmann::json::parse(shown.out, nullptr, false);
    EXPECT_EQ(d["scene"], "LevelScreen");
    EXPECT_EQ(d["store"]["LevelOpen"], 50);
    EXPECT_EQ(d["saving"]["saved"], false);
    EXPECT_EQ(d["saving"]["unsaved"], nlohmann::json::array());

    const auto wonLevel = [&](int level) {
      return run("--headless --ads instant --level " + std::to_string(level) + " --replay " + skip + " --store " +
                 store + " --dump -");
    };
    const RunResult below = wonLevel(3);
    EXPECT_EQ(below.status, 0) << below.err;
    EXPECT_EQ(nlohmann::json::parse(below.out, nullptr, false)["saving"]["unsaved"], nlohmann::json::array());
    const RunResult above = wonLevel(60);
    EXPECT_EQ(above.status, 1) << above.err;
    const auto a = nlohmann::json::parse(above.out, nullptr, false);
    EXPECT_EQ(a["store"]["LevelOpen"], 61);
    EXPECT_EQ(a["saving"]["unsaved"], nlohmann::json::array({"LevelOpen"}));
    EXPECT_NE(above.err.find("progress could not be saved"), std::string::npos) << above.err;
  }
}

}  // namespace
