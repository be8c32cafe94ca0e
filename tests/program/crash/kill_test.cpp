// A kill -9 at the worst moments: right after the level complete popup wrote the unlock, and during a first
// launch (while the store is created and seeded). The next launch must find every write that was made, a
// store it can use as it is, and a game that can be played.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "automation/game_harness.h"
#include "engine/backend/headless/headless_platform.h"
#include "engine/nodes/sprite.h"
#include "engine/services/key_value_store.h"
#include "screens/play/play_area.h"
#include "tests/program/crash/game_process.h"

namespace crash {
namespace {

class KillTest : public CrashTest {};

// Plays on for a long time after the win, so the only way it ends is our kill.
std::string winThenIdle() { return std::string(kWinLevelOne) + "at 100000 end\n"; }

}  // namespace

TEST_F(KillTest, AKillRightAfterTheUnlockKeepsTheNextLevelOpen) {
  const std::string store = file("store.sqlite");
  GameProcess game(store, file("win.txt", winThenIdle()), "off", file("win.log"));
  ASSERT_TRUE(game.started());

  // Poll the store from outside and kill the moment the unlock is there.
  ASSERT_TRUE(waitForStoreInt(game, store, "LevelOpen", 2, 60))
      << "the game " << describeStatus(game.status()) << " before LevelOpen became 2\n"
      << game.log();
  game.kill();
  const auto status = game.wait(10);
  ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL)
      << "the game was not killed while it ran: " << describeStatus(status);

  // A second launch on the same store: level 2 is open and playable from the level select screen.
  const std::string dump = file("after.json");
  GameProcess again(
      store, file("again.txt", withDump("at 1.2 tap @play\nat 3.0 tap @level:2\nat 4.5 dump {DUMP}\nat 5 end\n", dump)),
      "off", file("again.log"));
  ASSERT_TRUE(exitedWith(again.wait(60), 0)) << describeStatus(again.status()) << "\n" << again.log();
  const nlohmann::json d = readJson(dump);
  ASSERT_FALSE(d.is_discarded()) << again.log();
  EXPECT_EQ(d["store"]["LevelOpen"], 2);
  EXPECT_EQ(d["scene"], "PlayArea");
  EXPECT_EQ(d["board"]["level"], 2);
  EXPECT_FALSE(fs::exists(store + ".corrupt")) << "the killed game's store was taken for a broken one";
}

// The first launch seeds five keys, each in a commit of its own, the first-run marker last. A kill between
// two of those commits leaves some of the values and no marker, so the next launch seeds again. Whatever
// prefix of the seeding survived, the player must be able to start level 1 and see its balls.
class InterruptedFirstLaunch : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedFirstLaunch, LevelOneStillStartsAndShowsItsBalls) {
  const int written = GetParam();  // keys of the seeding that reached the disk, in the order they are written
  GameHarness::Options o;
  o.simMode = 0;
  o.beforeLaunch = [written](eng::HeadlessPlatform& p) {
    if (written >= 1) p.store().setInt("LevelOpen", 1);
    if (written >= 2) p.store().setInt("SelectedBall", 1);
    if (written >= 3) p.store().setBool("ThemeUnLock1", false);
    if (written >= 4) p.store().setBool("ThemeUnLock2", false);
  };
  GameHarness game(o);
  ASSERT_TRUE(game.waitForInput());
  ASSERT_TRUE(game.tapControl("play"));
  game.advance(0.3);
  ASSERT_TRUE(game.waitForScene());
  ASSERT_TRUE(game.waitForInput());
  ASSERT_TRUE(game.tapControl("level:1"));
  game.advance(0.3);
  game.waitForScene();
  const PlayArea* play = game.screen<PlayArea>();
  ASSERT_NE(play, nullptr) << "level 1 is locked: the store holds LevelOpen "
                           << game.platform().store().getInt("LevelOpen");
  int invisible = 0;
  for (int j = 1; j <= play->getBallCount(); ++j) invisible += play->ballSpriteAt(j)->texture()->empty() ? 1 : 0;
  EXPECT_EQ(invisible, 0) << "balls without an image: the store holds SelectedBall "
                          << game.platform().store().getInt("SelectedBall");
}

INSTANTIATE_TEST_SUITE_P(KeysWritten, InterruptedFirstLaunch, ::testing::Values(1, 2, 3, 4));

TEST_F(KillTest, KillsDuringTheFirstLaunchLeaveAStoreTheNextLaunchKeeps) {
  // The first launch creates the file and seeds five keys: kill it at moments spread over that.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string store = file("store" + std::to_string(round) + ".sqlite");
    GameProcess first(store, file("idle.txt", "at 100000 end\n"), "off", file("first.log"));
    ASSERT_TRUE(first.started());
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 150000)(rng)));
    first.kill();
    first.wait(10);

    const std::string dump = file("dump" + std::to_string(round) + ".json");
    GameProcess again(store, file("again.txt", withDump("at 0.5 dump {DUMP}\nat 1 end\n", dump)), "off",
                      file("again.log"));
    ASSERT_TRUE(exitedWith(again.wait(60), 0)) << describeStatus(again.status()) << "\n" << again.log();
    const nlohmann::json d = readJson(dump);
    ASSERT_FALSE(d.is_discarded()) << again.log();
    EXPECT_FALSE(fs::exists(store + ".corrupt")) << again.log();
    // The values the kill left are InterruptedFirstLaunch's business; here the file must stay in use.
    EXPECT_EQ(d["store"]["FirstTimeLaunchKX"], true);
  }
}

}  // namespace crash
