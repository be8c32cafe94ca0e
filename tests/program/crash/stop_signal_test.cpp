// A headless run asked to stop (SIGTERM from a service manager or a script, SIGINT from Ctrl-C, SIGHUP
// from a closed terminal) ends as a window does when it is closed: exit status 0, the dump it was asked
// for written, its temporary folder gone, and its save file whole, with every unlock in it.
#include <signal.h>

#include <ostream>

#include "tests/program/crash/game_process.h"
#include "tests/support/param_name.h"

namespace crash {
namespace {

struct Stop {
  const char* name;
  int signal;
};
void PrintTo(const Stop& s, std::ostream* os) { *os << s.name; }

class StopSignal : public CrashTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(StopSignal, EndsTheRunCleanlyAndKeepsTheSaveFile) {
  const std::string store = file("store.sqlite"), dump = file("end.json");
  // Won, then idle for as long as nobody stops it.
  GameProcess game(store, file("win.txt", std::string(kWinLevelOne) + "at 100000 end\n"), "off", file("win.log"),
                   {"--dump", dump});
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(waitForStoreInt(game, store, "LevelOpen", 2, 60))
      << "the game " << describeStatus(game.status()) << " before LevelOpen became 2\n"
      << game.log();
  ASSERT_FALSE(fs::is_empty(game.tmpDir())) << "the run made no temporary folder to clean up";

  game.signal(GetParam().signal);
  const auto status = game.wait(30);
  EXPECT_TRUE(exitedWith(status, 0)) << describeStatus(status) << "\n" << game.log();
  EXPECT_TRUE(fs::is_empty(game.tmpDir())) << fs::directory_iterator(game.tmpDir())->path();
  const nlohmann::json d = readJson(dump);
  ASSERT_FALSE(d.is_discarded()) << "no dump at the end\n" << game.log();
  EXPECT_EQ(d["store"]["LevelOpen"], 2);

  // The save file is whole: the next launch uses it as it is and finds level 2 open.
  const std::string after = file("after.json");
  GameProcess again(store, file("again.txt", withDump("at 1 dump {DUMP}\nat 1 end\n", after)), "off",
                    file("again.log"));
  ASSERT_TRUE(exitedWith(again.wait(60), 0)) << describeStatus(again.status()) << "\n" << again.log();
  EXPECT_EQ(readJson(after)["store"]["LevelOpen"], 2);
  EXPECT_FALSE(fs::exists(store + ".corrupt")) << "the stopped game's store was taken for a broken one";
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         ::testing::Values(Stop{"Term", SIGTERM}, Stop{"Interrupt", SIGINT}, Stop{"HangUp", SIGHUP}),
                         testsupport::ParamName());

}  // namespace
}  // namespace crash
