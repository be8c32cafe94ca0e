/*
 * Drives the home screen through a headless harness and reads back images, volumes, effect counts
 * and the calls made to the host and the ad service. Tests start from the fixture's boot, except
 * the back key test, which builds its own harness because the host method must be registered
 * before launch. Input locks shape the order of steps: a tap or key sent during a lock is dropped,
 * so tests wait for input before acting on a screen that has just appeared.
 */
#include "screens/home/main_screen.h"

#include "engine/services/host_bridge.h"
#include "screens/level_select/level_screen.h"
#include "shell/globals.h"
#include "tests/screens/menus_fixture.h"

namespace {

using MainScreenTest = MenusTest;

TEST_F(MainScreenTest, SwitchesChangeVolumesAndShowTheStateAfterReturningHome) {
  boot();
  EXPECT_EQ(imageOf("music"), "MS_MusicOn.png");
  EXPECT_EQ(imageOf("sound"), "MS_Sound_On.png");
  EXPECT_FLOAT_EQ(audio().backgroundMusicVolume(), 0.15f);

  // Taken before the taps, so that any write to the store by either switch shows up as a
  // difference.
  const auto storedBefore = game->platform().store().entries();
  ASSERT_TRUE(game->tapControl("music"));
  ASSERT_TRUE(game->tapControl("sound"));
  EXPECT_EQ(game->platform().store().entries(), storedBefore);  // the switches are never persisted
  EXPECT_EQ(isMusic, 0);
  EXPECT_EQ(isVocal, 0);
  EXPECT_FLOAT_EQ(audio().backgroundMusicVolume(), 0.0f);
  EXPECT_FLOAT_EQ(audio().effectsVolume(), 1e-5f);
  // The switch's own tap already plays at the near-silent volume; the music track is never stopped.
  ASSERT_FALSE(audio().effects().empty());
  EXPECT_FLOAT_EQ(audio().effects().back().effectsVolume, 1e-5f);
  EXPECT_EQ(audio().musicPath(), "BGMusic.mp3");

  toLevelScreen();
  game->back();
  ASSERT_EQ(game->sceneName(), "MainScreen");
  EXPECT_EQ(imageOf("music"), "MS_MusicOff.png");
  EXPECT_EQ(imageOf("sound"), "MS_SoundOff.png");
  EXPECT_FLOAT_EQ(audio().backgroundMusicVolume(), 0.0f);

  // Coming back starts the home screen with input locked again; without this wait both taps would
  // be lost.
  ASSERT_TRUE(game->waitForInput());
  ASSERT_TRUE(game->tapControl("sound"));
  ASSERT_TRUE(game->tapControl("music"));
  EXPECT_FLOAT_EQ(audio().effectsVolume(), 1.0f);
  EXPECT_FLOAT_EQ(audio().backgroundMusicVolume(), 0.15f);
  EXPECT_EQ(imageOf("music"), "MS_MusicOn.png");
  EXPECT_EQ(imageOf("sound"), "MS_Sound_On.png");
}

TEST_F(MainScreenTest, SecondTapOnPlayDuringItsAnimationIsLost) {
  boot();
  game->clearEffects();
  ASSERT_TRUE(game->tapControl("play"));
  EXPECT_FALSE(game->inputEnabled());
  game->advance(0.1);
  // tapControl returns true even though the lock swallows this tap, so only the effect count below
  // tells whether it was acted on.
  ASSERT_TRUE(game->tapControl("play"));
  EXPECT_EQ(game->effectCount(kTap), 1);

  // The fade starts at the end of the 0.2 s press; the level select screen's lock counts from there.
  const double tapped = game->time();
  while (game->sceneName() != "transition" && game->time() < tapped + 1) game->step();
  ASSERT_EQ(game->sceneName(), "transition");
  const double fadeStarted = game->time();
  ASSERT_TRUE(game->waitForInput());
  // The tolerance is one and a half frames at 60 per second: 0.025 s either side of one second.
  EXPECT_NEAR(game->time() - fadeStarted, 1.0, 1.5 / 60);
  EXPECT_EQ(game->sceneName(), "LevelScreen");
  EXPECT_EQ(game->effectCount(kTap), 1);
}

TEST_F(MainScreenTest, BackKeyAsksTheHostForItsExitPromptOnlyAfterTheLock) {
  GameHarness::Options o;
  o.ads = &ads;
  o.beforeLaunch = [](eng::HeadlessPlatform& p) {
    useSourceAssets(p);
    p.host().registerMethod(AppActivityClassName, "exitpopup", "()V", [](const auto&) {});
  };
  game = std::make_unique<GameHarness>(o);
  // Sent while the launch lock still holds. It is dropped, not queued, which is why the final list
  // holds two calls for three presses.
  game->back();
  EXPECT_TRUE(game->hostCalls().empty());
  ASSERT_TRUE(game->waitForInput());
  game->back();
  game->back();  // the key listener stays on
  EXPECT_EQ(game->hostCalls(), (std::vector<std::string>{"exitpopup ()V", "exitpopup ()V"}));
  EXPECT_EQ(game->sceneName(), "MainScreen");
  EXPECT_EQ(game->popupCount<eng::Layer>(), 0);
}

TEST_F(MainScreenTest, HidesTheBannerAndInstallsAFreshListener) {
  boot();
  // Repeated listener and hide calls are accepted, hence the lower bounds, but a single show of
  // the home banner fails the test.
  EXPECT_GE(adCalls("setListener", ""), 1);
  EXPECT_GE(adCalls("hide", "home"), 1);
  EXPECT_EQ(adCalls("show", "home"), 0);
}

}  // namespace
