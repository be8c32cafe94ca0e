#include "platform/obj_class.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/ref.h"
#include "engine/core/screenshot.h"
#include "platform_fixture.h"
#include "shell/globals.h"
#include "tests/support/scripted_ads.h"

namespace {

using Call = ScriptedAds::Call;
constexpr const char* kStringArg = "(Ljava/lang/String;)V";

// Notes the two flag globals at every cache call, to see the order in which the reward writes them.
class FlagWatchingAds : public ScriptedAds {
 public:
  void cache(const std::string& p) override {
    ScriptedAds::cache(p);
    seen.emplace_back(isVideoFlag, isVideoRunning);
  }
  std::vector<std::pair<int, bool>> seen;
};

class ObjClassTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    AdService::install(&ads);
  }
  FlagWatchingAds ads;
};

TEST_F(ObjClassTest, RewardSetsFlagThenRunningAndCachesTheVideoAgain) {
  ObjClass::registerNewListener();
  isVideoRunning = false;
  ObjClass::rewardAd();
  EXPECT_EQ(ads.placementsOf("show"), std::vector<std::string>{"rewarded"});
  EXPECT_EQ(isVideoFlag, 0);

  ads.fireReward("rewarded", "anything", 42.0);
  EXPECT_EQ(isVideoFlag, 1);
  EXPECT_TRUE(isVideoRunning);
  EXPECT_EQ(ads.placementsOf("cache"), std::vector<std::string>{"rewarded"});
  // The cache call came after the flag and before running: a reader never sees running without the flag.
  ASSERT_EQ(ads.seen.size(), 1u);
  EXPECT_EQ(ads.seen[0], (std::pair<int, bool>{1, false}));

  // Whatever placement carries it, a reward is a reward.
  resetGlobals();
  ads.fireReward("gameover");
  EXPECT_EQ(isVideoFlag, 1);
  EXPECT_TRUE(isVideoRunning);
}

TEST_F(ObjClassTest, EveryFullScreenDismissalCachesTheVideoTwice) {
  ObjClass::registerNewListener();
  for (const char* p : {"gameover", "rewarded", "home"}) {
    SCOPED_TRACE(p);
    ads.clearCalls();
    ads.fireClose(p);
    EXPECT_EQ(ads.calls(), (std::vector<Call>{{"cache", "rewarded"}, {"cache", "rewarded"}}));
  }
  EXPECT_EQ(isVideoFlag, 0);
  EXPECT_FALSE(isVideoRunning);
}

TEST_F(ObjClassTest, OnlyTheBannerBeingReceivedMarksItShown) {
  ObjClass::registerNewListener();
  ads.clearCalls();
  ads.fireReceived("gameover");
  ads.fireReceived("rewarded");
  EXPECT_FALSE(adShown);
  ads.fireReceived("home");
  EXPECT_TRUE(adShown);
  // Failures, leaving the app and presentation change nothing and ask the network for nothing.
  ads.fireFailed("home", "no fill");
  ads.fireLeave("home");
  ads.fireWillPresent("gameover");
  EXPECT_TRUE(adShown);
  EXPECT_TRUE(ads.calls().empty());
  EXPECT_EQ(isVideoFlag, 0);
  EXPECT_FALSE(isVideoRunning);
}

TEST_F(ObjClassTest, AdRequestsReachTheNetwork) {
  ObjClass::ShowBannerAds();
  EXPECT_EQ(ads.calls(), (std::vector<Call>{{"setListener", ""}}));  // a listener, nothing shown
  EXPECT_EQ(ads.listener(), ObjClass::current());
  ads.clearCalls();
  ObjClass::initalizeAdmob();
  ObjClass::showAd();
  EXPECT_TRUE(ads.calls().empty());
  EXPECT_TRUE(adShown);
  ObjClass::ShowadmobFullAd();
  ObjClass::hideAd();
  EXPECT_FALSE(adShown);
  EXPECT_EQ(ads.calls(), (std::vector<Call>{{"show", "gameover"}, {"hide", "home"}}));
}

TEST_F(ObjClassTest, HostMethodsThatDoNotExistAreSkipped) {
  ObjClass::exitGame();
  ObjClass::SaveMyPhoto();
  ObjClass::ShareMyImage();
  EXPECT_TRUE(host.calls().empty());
  ASSERT_EQ(host.missed().size(), 3u);
  EXPECT_EQ(host.missed()[0], (eng::HostBridge::Call{AppActivityClassName, "exitpopup", "()V", {}}));
  EXPECT_EQ(host.missed()[1],
            (eng::HostBridge::Call{AppActivityClassName, "SaveImageAndroidJNI", kStringArg, {"ScreenShot.png"}}));
  EXPECT_EQ(host.missed()[2],
            (eng::HostBridge::Call{AppActivityClassName, "ShareImageAndroidJNI", kStringArg, {"ScreenShot.png"}}));
  // The two share lines are written all the same; nothing else is.
  EXPECT_EQ(logs, (std::vector<std::string>{"Share Image Android JNI", "Share Image Android"}));
}

TEST_F(ObjClassTest, HostMethodsAreCalledOnTheActivityClass) {
  std::vector<std::string> order;
  host.registerMethod(AppActivityClassName, "exitpopup", "()V", [&](const auto&) { order.push_back("exitpopup"); });
  for (const char* m : {"SaveImageAndroidJNI", "ShareImageAndroidJNI"})
    host.registerMethod(AppActivityClassName, m, kStringArg, [&, m](const auto& args) {
      order.push_back(std::string(m) + ":" + args.at(0));
      eng::logLine("host ran");
    });
  // A handler under another class name must not be reached.
  int elsewhere = 0;
  host.registerMethod("org/other/Activity", "exitpopup", "()V", [&](const auto&) { ++elsewhere; });

  ObjClass::exitGame();
  ObjClass::SaveMyPhoto();
  ObjClass::ShareMyImage();
  EXPECT_EQ(order, (std::vector<std::string>{"exitpopup", "SaveImageAndroidJNI:ScreenShot.png",
                                             "ShareImageAndroidJNI:ScreenShot.png"}));
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(host.calls().front(), (eng::HostBridge::Call{AppActivityClassName, "exitpopup", "()V", {}}));
  // Share: both lines first, then the host call.
  EXPECT_EQ(logs, (std::vector<std::string>{"host ran", "Share Image Android JNI", "Share Image Android", "host ran"}));
}

TEST_F(ObjClassTest, CaptureScreenSavesIntoTheWritableDirectoryAndLogsThePath) {
  std::vector<std::string> shots;
  eng::setScreenshotter([&](const std::string& path) {
    shots.push_back(path);
    return false;  // even a failed save is logged: nobody waits on the result
  });
  ObjClass::CaptureScreen();
  eng::setScreenshotter({});
  const std::string path = device->writablePath() + "ScreenShot.png";
  EXPECT_EQ(shots, std::vector<std::string>{path});
  EXPECT_EQ(logs, std::vector<std::string>{"File path ::  " + path});
}

// The writable folder may not be there yet (the game makes no folder on the player's disk until it
// writes into one): the screenshot makes it.
TEST_F(ObjClassTest, CaptureScreenMakesTheWritableDirectoryWhenItIsNotThereYet) {
  std::filesystem::remove_all(device->writablePath());
  bool folderThere = false;
  eng::setScreenshotter([&](const std::string& path) {
    folderThere = std::filesystem::is_directory(std::filesystem::path(path).parent_path());
    return true;
  });
  ObjClass::CaptureScreen();
  eng::setScreenshotter({});
  EXPECT_TRUE(folderThere);
}

class TestApp : public eng::Application {
 public:
  bool didFinishLaunching() override { return true; }
};

TEST_F(ObjClassTest, MoreGameLinkOpensTheUrlThroughTheApplication) {
  std::vector<std::string> opened;
  eng::Application::setUrlOpener([&](const std::string& url) { opened.push_back(url); });
  ObjClass::MoreGameLink("https://example.org/a");  // no application object: nothing, no crash
  EXPECT_TRUE(opened.empty());
  {
    TestApp app;
    ObjClass::MoreGameLink("https://example.org/b");
  }
  eng::Application::setUrlOpener({});
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/b"});
}

TEST_F(ObjClassTest, ANewListenerTakesOverAndTheOldOneGoesAtTheEndOfTheFrame) {
  ObjClass* first = ObjClass::registerNewListener();
  const std::size_t pendingBefore = eng::AutoreleasePool::pending();
  ObjClass* second = ObjClass::registerNewListener();
  EXPECT_NE(first, second);
  EXPECT_EQ(ObjClass::current(), second);
  EXPECT_EQ(ads.listener(), second);
  // The replaced one is still alive for the rest of the frame (it may be mid-event) ...
  EXPECT_EQ(eng::AutoreleasePool::pending(), pendingBefore + 1);
  EXPECT_EQ(first->referenceCount(), 1u);
  frames(1);
  // ... and gone after it; the newest one still answers.
  EXPECT_EQ(eng::AutoreleasePool::pending(), 0u);
  ads.fireReward("rewarded");
  EXPECT_EQ(isVideoFlag, 1);

  // Many registrations (a player pressing skip again and again) leave one listener; the sanitizer build
  // reports any that is not freed.
  for (int i = 0; i < 50; ++i) ObjClass::registerNewListener();
  frames(1);
  EXPECT_EQ(eng::AutoreleasePool::pending(), 0u);
  ObjClass::releaseAll();
  EXPECT_EQ(ObjClass::current(), nullptr);
  EXPECT_EQ(ads.listener(), nullptr);
  ObjClass::releaseAll();  // nothing left: harmless
}

TEST_F(ObjClassTest, ReplacingTheListenerFromInsideItsOwnEventIsSafe) {
  // The network calls back into the listener, whose handler (through cache) registers a new listener:
  // the running handler's object must outlive the call.
  class ReplacingAds : public ScriptedAds {
   public:
    void cache(const std::string& p) override {
      ScriptedAds::cache(p);
      replaced = ObjClass::registerNewListener();
    }
    ObjClass* replaced = nullptr;
  } replacing;
  AdService::install(&replacing);
  ObjClass* first = ObjClass::registerNewListener();
  replacing.fireReward("rewarded");
  EXPECT_TRUE(isVideoRunning);
  EXPECT_NE(replacing.replaced, first);
  EXPECT_EQ(replacing.listener(), replacing.replaced);
  frames(1);
  ObjClass::releaseAll();
  AdService::install(&ads);
}

}  // namespace
