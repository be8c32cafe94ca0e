// Launch, the saved keys, the device flags, background and foreground.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app/game_application.h"
#include "automation/game_harness.h"
#include "engine/core/view.h"
#include "engine/services/key_value_store.h"
#include "engine/services/recording_audio.h"
#include "platform/desktop/push_stand_in.h"
#include "screens/home/main_screen.h"
#include "shell/globals.h"
#include "tests/support/scripted_ads.h"

namespace {
using Calls = std::vector<std::pair<std::string, std::string>>;
}

TEST(Launch, AFreshStoreIsSeededWithTheFiveKeys) {
  GameHarness game;
  const auto entries = game.platform().store().entries();
  // The exact count also catches a sixth key, which the five reads below would miss.
  ASSERT_EQ(entries.size(), 5u);
  eng::KeyValueStore& s = game.platform().store();
  EXPECT_TRUE(s.getBool("FirstTimeLaunchKX"));
  EXPECT_EQ(s.getInt("LevelOpen"), 1);
  EXPECT_EQ(s.getInt("SelectedBall"), 1);
  EXPECT_FALSE(s.getBool("ThemeUnLock1"));
  EXPECT_FALSE(s.getBool("ThemeUnLock2"));
  EXPECT_EQ(SelectedBall, 1);
}

TEST(Launch, TheFirstRunMarkerIsWrittenLastSoAnInterruptedSeedingIsRedone) {
  GameHarness game;
  // Every write replaces its row, so the table's row order is the order of the writes.
  sqlite3* db = nullptr;
  // A second, read-only connection looks at the file while the game still runs; this mode neither
  // changes rows nor creates a missing file.
  ASSERT_EQ(sqlite3_open_v2(game.platform().storePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  // Without ORDER BY SQLite may return the rows in another order, for example that of an index on
  // key.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key FROM kv ORDER BY rowid", -1, &q, nullptr), SQLITE_OK);
  std::vector<std::string> order;
  while (sqlite3_step(q) == SQLITE_ROW) order.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
  // The statement goes first: sqlite3_close refuses with SQLITE_BUSY while one is unfinalized, and
  // the connection would stay open.
  sqlite3_finalize(q);
  sqlite3_close(db);
  // A wrong count has to end the test here, since back() on an empty vector is undefined.
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order.back(), "FirstTimeLaunchKX");
}

TEST(Launch, ASecondLaunchRewritesNothingAndReadsTheChosenTheme) {
  GameHarness::Options o;
  o.beforeLaunch = [](eng::HeadlessPlatform& p) {
    eng::KeyValueStore& s = p.store();
    // A stored true means the seeding is done, so launch must leave the values below alone.
    // ThemeUnLock1 is absent, so a repeated seeding would also show up as a fifth entry.
    s.setBool("FirstTimeLaunchKX", true);
    s.setInt("LevelOpen", 17);
    s.setInt("SelectedBall", 3);
    s.setBool("ThemeUnLock2", true);  // a first run would write false here
  };
  GameHarness game(o);
  eng::KeyValueStore& s = game.platform().store();
  EXPECT_EQ(s.getInt("LevelOpen"), 17);
  EXPECT_TRUE(s.getBool("ThemeUnLock2"));
  EXPECT_EQ(s.entries().size(), 4u) << "no key is added on a second launch";
  // 3 differs from the seeded 1, so this holds only if launch takes the ball from the store.
  EXPECT_EQ(SelectedBall, 3);
}

TEST(Launch, TheFlagsAndTheDesignSizeHoldOnAnyWindow) {
  // The design is 3:4. The first window has that shape, the second is 2:1 and the third square, so
  // stretching in either direction must leave the values alone.
  for (const eng::Size window : {eng::Size{576, 768}, eng::Size{1000, 500}, eng::Size{800, 800}}) {
    GameHarness::Options o;
    o.window = window;
    GameHarness game(o);
    EXPECT_TRUE(isIphon5);
    EXPECT_EQ(Scale_XY, 0.8f);
    const eng::Size w = eng::Director::getInstance()->getWinSize();
    EXPECT_EQ(w.width, 768.f);
    EXPECT_EQ(w.height, 1024.f);
  }
}

TEST(Launch, StartsTheMusicAndTheHomeScreenAndAsksForContextAttributes) {
  GameHarness game;
  EXPECT_EQ(game.platform().audio().musicPath(), "BGMusic.mp3");
  EXPECT_TRUE(game.platform().audio().musicLooping());
  EXPECT_FLOAT_EQ(game.platform().audio().backgroundMusicVolume(), 0.15f);
  EXPECT_NE(game.screen<MainScreen>(), nullptr);
  EXPECT_FALSE(eng::Director::getInstance()->isDisplayStats());
  EXPECT_DOUBLE_EQ(eng::Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);
  const eng::ContextAttributes a = eng::View::contextAttributes();
  EXPECT_EQ(std::vector<int>({a.red, a.green, a.blue, a.alpha, a.depth, a.stencil}),
            std::vector<int>({8, 8, 8, 8, 24, 8}));
  // The whole list is compared, so an extra, missing or reordered push call fails.
  EXPECT_EQ(game.push().calls(), (std::vector<std::string>{"initialise", "setSubscription(true)", "requestDeviceIds"}));
}

TEST(Launch, TheAdServiceIsInitialisedThenTheThreePlacementsCachedInOrder) {
  // Declared before the harness, so it outlives the game that is handed its address.
  ScriptedAds ads;
  GameHarness::Options o;
  o.ads = &ads;
  GameHarness game(o);
  // Later ad calls are left out of the comparison; only the opening four and their order matter.
  const Calls first(ads.calls().begin(), ads.calls().begin() + 4);
  EXPECT_EQ(first, (Calls{{"initialise", ""}, {"cache", "home"}, {"cache", "gameover"}, {"cache", "rewarded"}}));
}

TEST(Launch, AViewThatAlreadyExistsIsReused) {
  GameHarness::Options o;
  // Holding the launch back leaves room to install a view first; launch() is then called by hand.
  o.launch = false;
  GameHarness game(o);
  eng::Director::getInstance()->setView(std::make_unique<eng::View>(eng::Size{500, 700}));
  eng::View* before = eng::Director::getInstance()->view();
  ASSERT_TRUE(game.launch());
  EXPECT_EQ(eng::Director::getInstance()->view(), before);
  EXPECT_EQ(before->pixelSize().width, 500.f);
}

TEST(Launch, BackgroundStopsTheFrameLoopForegroundRestartsItAndTheMusicIsLeftAlone) {
  GameHarness game;
  game.advance(0.5);
  const double t = game.time();
  game.platform().enterBackground();
  // A full second is asked for, yet the clock must stay exactly where it was when the game left
  // the foreground.
  game.advance(1.0);
  EXPECT_DOUBLE_EQ(game.time(), t) << "no frame runs in the background";
  EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
  EXPECT_EQ(game.platform().audio().musicPath(), "BGMusic.mp3");
  EXPECT_FALSE(game.platform().audio().paused());
  game.platform().enterForeground();
  game.advance(0.5);
  EXPECT_GT(game.time(), t);
  EXPECT_FLOAT_EQ(game.platform().audio().backgroundMusicVolume(), 0.15f);
}
