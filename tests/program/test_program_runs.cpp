// Runs the real marblesort binary headless, the way people and scripts use it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};

RunResult run(const std::string& args) {
  const std::string cmd = std::string(MARBLESORT_BINARY) + " " + args + " 2>&1";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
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
  const std::string replay = file("r.txt", "at 1.2 tap @play\nat 2.9 drag 300 300 300 600 0.4\nat 4 tap @level:1\n"
                                           "at 6 tap @tube:1\nat 6.4 key back\nat 8 end\n");
  const RunResult a = run("--headless --seed 3 --store " + file("a.sqlite") + " --replay " + replay + " --record " + rec +
                    " --dump " + firstDump);
  ASSERT_EQ(a.status, 0) << a.output;
  const RunResult b = run("--headless --seed 3 --store " + file("b.sqlite") + " --replay " + rec + " --dump " + secondDump);
  ASSERT_EQ(b.status, 0) << b.output;
  const auto ja = readJson(firstDump), jb = readJson(secondDump);
  ASSERT_FALSE(ja.is_discarded());
  EXPECT_EQ(ja, jb);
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
