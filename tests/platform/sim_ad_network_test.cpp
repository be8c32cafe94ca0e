#include "platform/desktop/sim_ad_network.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/picture_changes.h"
#include "platform/obj_class.h"
#include "platform_fixture.h"
#include "shell/globals.h"

namespace {

using Phase = eng::EventDispatcher::TouchPhase;

// Every event as text.
class RecordingListener : public AdListener {
 public:
  void onAdReceived(const std::string& p) override { add("received " + p); }
  void onAdFailedToLoad(const std::string& p, const std::string& e) override { add("failed " + p + " " + e); }
  void onFullScreenAdWillPresent(const std::string& p) override { add("willPresent " + p); }
  void onFullScreenAdDismissed(const std::string& p) override { add("dismissed " + p); }
  void onFullScreenAdWillDismiss(const std::string& p) override { add("willDismiss " + p); }
  void onLeaveApplication(const std::string& p) override { add("leave " + p); }
  void onRewardGranted(const std::string& p, const std::string& r, double a) override {
    // std::to_string writes six decimals, so an amount of 1 appears as 1.000000 in the expected
    // lists.
    add("reward " + p + " " + r + " " + std::to_string(a));
  }
  std::vector<std::string> events;

 private:
  void add(std::string e) { events.push_back(std::move(e)); }
};

class SimAdNetworkTest : public PlatformFixture {
 protected:
  void TearDown() override {
    // Empty when a test has already reset the network. Otherwise it is detached and uninstalled
    // here, before the base class resets the director.
    if (net) {
      net->detach();
      AdService::install(nullptr);
    }
    PlatformFixture::TearDown();
  }
  SimAdNetwork& make(SimAdMode mode) {
    // A network left from an earlier pass of a loop is destroyed before the new one is built.
    net.emplace(mode);
    net->attach();
    net->setListener(&listener);
    AdService::install(&*net);
    return *net;
  }
  // Frames until the placement is available, at most `limit`; nullopt when it never is.
  std::optional<int> framesUntilAvailable(const std::string& p, int limit) {
    // The check comes before the frame, so 0 means available straight after the cache call. A
    // limit of 600 allows ten seconds of game time.
    for (int n = 0; n <= limit; ++n) {
      if (net->isAvailable(p)) return n;
      frames(1);
    }
    return std::nullopt;
  }
  // Loads a full-screen placement and shows it.
  void showLoaded(const std::string& p) {
    net->cache(p);
    // Sixty frames are enough for either full-screen placement in Sim mode, where each loads in
    // one second.
    frames(60);
    // In a helper, a failed ASSERT returns only from the helper; the calling test goes on.
    ASSERT_TRUE(net->isAvailable(p));
    // Drops the received event, so the lists in the tests start with willPresent.
    listener.events.clear();
    net->show(p);
    ASSERT_EQ(net->fullScreenShowing(), p);
  }
  RecordingListener listener;
  std::optional<SimAdNetwork> net;
};

TEST_F(SimAdNetworkTest, PlacementsLoadAfterTheirGameTime) {
  struct Case {
    SimAdMode mode;
    const char* placement;
    std::optional<int> frames;
  };
  const Case cases[] = {
      {SimAdMode::Sim, "home", 30},
      {SimAdMode::Sim, "gameover", 60},
      {SimAdMode::Sim, "rewarded", 60},
      {SimAdMode::Instant, "home", 0},
      {SimAdMode::Instant, "rewarded", 0},
      {SimAdMode::Off, "home", std::nullopt},
      {SimAdMode::Off, "gameover", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(simAdModeName(c.mode)) + " " + c.placement);
    make(c.mode);
    listener.events.clear();
    net->cache(c.placement);
    EXPECT_EQ(framesUntilAvailable(c.placement, 600), c.frames);
    if (!c.frames) {
      EXPECT_TRUE(listener.events.empty());
      continue;
    }
    // Sim: the event comes in the frame that completes the load; Instant: in the first frame after cache,
    // never from inside the cache call.
    if (c.mode == SimAdMode::Instant) {
      EXPECT_TRUE(listener.events.empty());
      frames(1);
    }
    EXPECT_EQ(listener.events, std::vector<std::string>{std::string("received ") + c.placement});
    // Caching a loaded placement again starts nothing new.
    net->cache(c.placement);
    frames(60);
    EXPECT_EQ(listener.events.size(), 1u);
  }
}

TEST_F(SimAdNetworkTest, ACacheMadeDuringAFrameCountsFromTheNextFrame) {
  // Like an engine timer, whichever side of the network's own timer the caller runs on.
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "caller's timer runs before the network's" : "after");
    eng::Scheduler& s = eng::Director::getInstance()->getScheduler();
    // Looks up the network when it runs, not when it is made, so it can be scheduled before make()
    // has built the network.
    auto cacheIt = [this] { net->cache("gameover"); };
    // The order of scheduling sets the order of the two timers within a frame; the loop tries
    // both.
    if (before) s.scheduleOnce(nullptr, cacheIt, 0, "test-cache");
    make(SimAdMode::Sim);
    if (!before) s.scheduleOnce(nullptr, cacheIt, 0, "test-cache");
    frames(1);  // the cache happens in this frame
    // Sixty further frames after the one that made the call. If the network counted the calling
    // frame's time too, one of the two orders would give 59.
    EXPECT_EQ(framesUntilAvailable("gameover", 600), 60);
    // Detached before it is destroyed, and while the director still exists.
    net->detach();
    net.reset();
  }
}

TEST_F(SimAdNetworkTest, InterstitialStaysUntilClosedAndIsConsumed) {
  make(SimAdMode::Sim);
  showLoaded("gameover");
  EXPECT_EQ(listener.events, std::vector<std::string>{"willPresent gameover"});
  EXPECT_FALSE(net->isAvailable("gameover"));
  // Ten seconds pass without the ad closing by itself.
  frames(600);
  EXPECT_EQ(net->fullScreenShowing(), "gameover");
  ASSERT_TRUE(net->closeFullScreen());
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"willPresent gameover", "willDismiss gameover", "dismissed gameover"}));
  EXPECT_TRUE(net->fullScreenShowing().empty());
  // Consumed: showing again needs a new cache.
  net->show("gameover");
  EXPECT_TRUE(net->fullScreenShowing().empty());
  EXPECT_EQ(listener.events.size(), 3u);
}

TEST_F(SimAdNetworkTest, RewardedVideoGrantsAfterThreeSecondsThenWaitsForClose) {
  make(SimAdMode::Sim);
  showLoaded("rewarded");
  // One frame short of the three seconds, which take 180 frames at 1/60 s.
  frames(179);
  EXPECT_EQ(listener.events, std::vector<std::string>{"willPresent rewarded"});
  EXPECT_GT(net->rewardSecondsLeft(), 0.0);
  frames(1);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"willPresent rewarded", "reward rewarded coins 1.000000"}));
  frames(300);
  // The reward does not end the video; it stays up until it is closed.
  EXPECT_EQ(net->fullScreenShowing(), "rewarded");
  EXPECT_FALSE(net->grantReward());  // already granted
  ASSERT_TRUE(net->closeFullScreen());
  EXPECT_EQ(listener.events, (std::vector<std::string>{"willPresent rewarded", "reward rewarded coins 1.000000",
                                                       "willDismiss rewarded", "dismissed rewarded"}));
}

TEST_F(SimAdNetworkTest, ClosingTheVideoEarlyGrantsNothing) {
  make(SimAdMode::Sim);
  showLoaded("rewarded");
  frames(120);
  ASSERT_TRUE(net->closeFullScreen());
  // Runs well past the three-second mark: closing after two seconds must also stop the countdown.
  frames(300);
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"willPresent rewarded", "willDismiss rewarded", "dismissed rewarded"}));
}

TEST_F(SimAdNetworkTest, TheBackKeyBelongsToAFullScreenAdAndClosesItWhenItCanBeClosed) {
  struct Case {
    const char* name;
    const char* placement;
    // At 60 frames the video is one second into its three-second countdown; at 181 it is one frame
    // past the reward.
    int framesShown;
    bool closes;
  };
  const Case cases[] = {
      {"interstitial", "gameover", 10, true},
      {"rewarded video in its countdown", "rewarded", 60, false},
      {"rewarded video once the reward is granted", "rewarded", 181, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(SimAdMode::Sim);
    showLoaded(c.placement);
    frames(c.framesShown);
    // The key is taken even when the ad refuses to close, so it cannot reach the game behind.
    EXPECT_TRUE(net->handleKey(eng::kKeyBack)) << "the game must not see it";
    EXPECT_EQ(net->fullScreenShowing().empty(), c.closes);
    if (!c.closes) {
      // Unlike the back key, a direct close works during the countdown too.
      ASSERT_TRUE(net->closeFullScreen());
    }
    net->detach();
    net.reset();
  }
  make(SimAdMode::Sim);
  EXPECT_FALSE(net->handleKey(eng::kKeyBack)) << "with no full-screen ad up the key is the game's";
}

TEST_F(SimAdNetworkTest, TheCloseControlLiesOverNoControlOfTheScreensBeneath) {
  // The interstitial comes over the play screen and the rewarded video over it or the level select screen;
  // their header buttons stand at these design points (the play screen's skip button at 705, 980 once lay
  // right under the old top-right close control).
  make(SimAdMode::Sim);
  showLoaded("gameover");
  const auto close = net->closeControlRect();
  ASSERT_TRUE(close);
  for (eng::Vec2 button : {eng::Vec2{54, 978}, {128, 978}, {590, 978}, {705, 980}, {680, 980}}) {
    // A box of 90 by 80 around the button's centre. For the button at 705, 980 it spans 660 to 750
    // across and 940 to 1020 up.
    const eng::Rect around{button.x - 45, button.y - 40, 90, 80};
    EXPECT_FALSE(close->intersects(around)) << button.x << ", " << button.y;
  }
}

TEST_F(SimAdNetworkTest, WithTheGameListenerARewardReachesTheVideoFlag) {
  make(SimAdMode::Sim);
  net->cache("rewarded");
  frames(60);
  ObjClass::registerNewListener();  // as the skip button does
  isVideoRunning = false;
  net->clearCalls();
  ObjClass::rewardAd();
  frames(180);
  EXPECT_EQ(isVideoFlag, 1);
  EXPECT_TRUE(isVideoRunning);
  ASSERT_TRUE(net->closeFullScreen());
  using C = SimAdNetwork::Call;
  EXPECT_EQ(
      net->calls(),
      (std::vector<C>{
          {"show", "rewarded", {}}, {"cache", "rewarded", {}}, {"cache", "rewarded", {}}, {"cache", "rewarded", {}}}));
  // The re-cache made while the video was still up loads the next one.
  frames(60);
  EXPECT_TRUE(net->isAvailable("rewarded"));
}

TEST_F(SimAdNetworkTest, FullScreenAdTakesEveryTouchAndClosesOnItsCloseControl) {
  make(SimAdMode::Sim);
  EXPECT_FALSE(net->handleTouch(Phase::Began, {384, 512}));  // nothing on screen
  EXPECT_FALSE(net->handleTouch(Phase::Ended, {384, 512}));
  EXPECT_EQ(net->closeControlRect(), std::nullopt);
  showLoaded("gameover");
  const auto close = net->closeControlRect();
  ASSERT_TRUE(close);
  // The control must be at least 44 design units wide and lie within the 768 by 1024 view.
  EXPECT_GE(close->size.width, 44.f);
  EXPECT_LE(close->maxX(), 768.f);
  EXPECT_LE(close->maxY(), 1024.f);
  const eng::Vec2 onClose{close->origin.x + close->size.width / 2, close->origin.y + close->size.height / 2};

  // Anywhere else: taken, and the ad stays.
  EXPECT_TRUE(net->handleTouch(Phase::Began, {384, 512}));
  // Sliding onto the control does not arm it; where the touch began decides.
  EXPECT_TRUE(net->handleTouch(Phase::Moved, onClose));
  EXPECT_TRUE(net->handleTouch(Phase::Ended, onClose));  // did not start on the control
  // Pressed on the control, released off it: stays.
  EXPECT_TRUE(net->handleTouch(Phase::Began, onClose));
  EXPECT_TRUE(net->handleTouch(Phase::Ended, {10, 10}));
  EXPECT_EQ(net->fullScreenShowing(), "gameover");
  // Pressed and released on it: closed.
  EXPECT_TRUE(net->handleTouch(Phase::Began, onClose));
  EXPECT_TRUE(net->handleTouch(Phase::Ended, onClose));
  EXPECT_TRUE(net->fullScreenShowing().empty());
  EXPECT_EQ(listener.events.back(), "dismissed gameover");
  EXPECT_FALSE(net->handleTouch(Phase::Began, {384, 512}));
}

TEST_F(SimAdNetworkTest, BannerTakesTouchesOnlyInsideItsStrip) {
  make(SimAdMode::Instant);
  net->show("home");  // not loaded yet: nothing
  EXPECT_FALSE(net->bannerVisible());
  EXPECT_FALSE(net->handleTouch(Phase::Began, {384, 60}));
  // Finishes the refused touch, so the next press starts a new one.
  net->handleTouch(Phase::Ended, {384, 60});
  net->cache("home");
  // In Instant mode a cached placement can be shown at once, with no frame in between.
  net->show("home");
  ASSERT_TRUE(net->bannerVisible());
  // Inside the strip: the whole touch is the banner's, even where it ends outside.
  EXPECT_TRUE(net->handleTouch(Phase::Began, {384, 60}));
  EXPECT_TRUE(net->handleTouch(Phase::Moved, {384, 500}));
  EXPECT_TRUE(net->handleTouch(Phase::Ended, {384, 500}));
  // Outside it: the game's, even where it passes over the strip.
  EXPECT_FALSE(net->handleTouch(Phase::Began, {384, 121}));
  // Ownership is settled when the touch begins, so crossing the strip later does not hand it to
  // the banner.
  EXPECT_FALSE(net->handleTouch(Phase::Moved, {384, 60}));
  EXPECT_FALSE(net->handleTouch(Phase::Ended, {384, 60}));
  // Just inside the strip's top right corner: it is 768 wide and 120 high, so 119 is in and 121
  // above was out.
  EXPECT_TRUE(net->handleTouch(Phase::Began, {767, 119}));
  net->handleTouch(Phase::Cancelled, {767, 119});
  net->hide("home");
  EXPECT_FALSE(net->handleTouch(Phase::Began, {384, 60}));
  net->handleTouch(Phase::Ended, {384, 60});
  // The banner can come back: it is not consumed by showing.
  net->show("home");
  EXPECT_TRUE(net->bannerVisible());
}

TEST_F(SimAdNetworkTest, ReplayControlsFailWhenNothingIsOnScreen) {
  make(SimAdMode::Instant);
  EXPECT_FALSE(net->grantReward());
  EXPECT_FALSE(net->closeFullScreen());
  net->cache("gameover");
  net->show("gameover");
  EXPECT_FALSE(net->grantReward());  // an interstitial has no reward
  EXPECT_TRUE(net->closeFullScreen());
  EXPECT_FALSE(net->closeFullScreen());
  net->cache("rewarded");
  // Received events are delivered by a frame. Running one now lets the clear below remove them
  // before the video is shown.
  frames(1);  // their ad received events
  listener.events.clear();
  net->show("rewarded");
  EXPECT_TRUE(net->grantReward());
  EXPECT_FALSE(net->grantReward());
  // Granting by hand also ends the countdown.
  EXPECT_DOUBLE_EQ(net->rewardSecondsLeft(), 0.0);
  // Five seconds, well beyond the three after which the countdown would have granted the reward.
  frames(300);  // the countdown does not grant a second time
  EXPECT_EQ(listener.events, (std::vector<std::string>{"willPresent rewarded", "reward rewarded coins 1.000000"}));
}

TEST_F(SimAdNetworkTest, OneFullScreenAdAtATime) {
  make(SimAdMode::Instant);
  net->cache("gameover");
  net->cache("rewarded");
  net->show("gameover");
  EXPECT_FALSE(net->isAvailable("rewarded"));  // loaded, but cannot be shown over the interstitial
  net->show("rewarded");
  EXPECT_EQ(net->fullScreenShowing(), "gameover");
  net->closeFullScreen();
  // The load was kept while the other ad was up, so no new cache is needed.
  EXPECT_TRUE(net->isAvailable("rewarded"));
}

TEST_F(SimAdNetworkTest, EventsGoOnlyToTheLatestListener) {
  make(SimAdMode::Sim);
  RecordingListener newer;
  // Cached under the first listener but finished under the second: the event goes to whichever is
  // set when the load completes.
  net->cache("home");
  net->setListener(&newer);
  frames(30);
  EXPECT_TRUE(listener.events.empty());
  EXPECT_EQ(newer.events, std::vector<std::string>{"received home"});
  // The second listener is a local that dies before TearDown runs, so the network must let go of
  // it here.
  net->setListener(nullptr);
  net->cache("gameover");
  frames(60);  // no listener: the load happens, the event goes nowhere
  EXPECT_TRUE(net->isAvailable("gameover"));
  EXPECT_EQ(newer.events.size(), 1u);
}

TEST_F(SimAdNetworkTest, RecordsEveryCallAndCollapsesRepeatedPolls) {
  make(SimAdMode::Sim);
  net->clearCalls();
  net->initialise();
  net->cache("home");
  // The banner loads in 30 frames, so the first 30 polls answer false and the last 10 true. The
  // record keeps one entry for each of the two runs.
  for (int i = 0; i < 40; ++i) {
    (void)net->isAvailable("home");  // the play screen polls every frame
    frames(1);
  }
  net->show("home");
  net->hide("home");
  (void)net->isAvailable("home");
  using C = SimAdNetwork::Call;
  // The poll after hide adds no entry: its answer is still true, as at the last poll, even though
  // show and hide came in between.
  EXPECT_EQ(net->calls(), (std::vector<C>{{"initialise", "", {}},
                                          {"cache", "home", {}},
                                          {"isAvailable", "home", false},
                                          {"isAvailable", "home", true},
                                          {"show", "home", {}},
                                          {"hide", "home", {}}}));
}

// Keeps the rectangle of every draw (design units), and whether it was an opaque fill.
class RectRenderer : public eng::Renderer {
 public:
  struct Item {
    eng::Rect rect;
    bool opaqueFill;
  };
  void beginFrame(const eng::View*, double) override {}
  void drawTexture(const eng::Texture&, const eng::Affine& m, eng::Size size, eng::Color4B, eng::BlendMode) override {
    items.push_back({m.applyRect({0, 0, size.width, size.height}), false});
  }
  void fillRect(const eng::Affine& m, eng::Size size, eng::Color4B c) override {
    items.push_back({m.applyRect({0, 0, size.width, size.height}), c.a == 255});
  }
  void pushClip(const eng::Rect&) override {}
  void popClip() override {}
  void endFrame() override {}
  [[nodiscard]] bool covered(eng::Vec2 p) const {
    for (const Item& i : items)
      if (i.opaqueFill && i.rect.containsPoint(p)) return true;
    return false;
  }
  std::vector<Item> items;
};

TEST_F(SimAdNetworkTest, BannerDrawsInTheBottomStripAndFullScreenAdsCoverTheWindow) {
  make(SimAdMode::Instant);
  RectRenderer r;
  net->drawOverlay(r);
  EXPECT_TRUE(r.items.empty());  // nothing on screen, nothing drawn

  net->cache("home");
  net->show("home");
  net->drawOverlay(r);
  ASSERT_FALSE(r.items.empty());
  for (const auto& i : r.items) {
    EXPECT_GE(i.rect.minX(), 0.f);
    EXPECT_GE(i.rect.minY(), 0.f);
    EXPECT_LE(i.rect.maxX(), 768.f);
    // Every draw of the banner, text and decoration included, must stay within the strip that
    // takes its touches.
    EXPECT_LE(i.rect.maxY(), 120.f);
  }
  for (eng::Vec2 p : {eng::Vec2{1, 1}, eng::Vec2{767, 119}, eng::Vec2{384, 60}}) EXPECT_TRUE(r.covered(p));
  EXPECT_FALSE(r.covered({384, 121}));

  for (const char* p : {"gameover", "rewarded"}) {
    SCOPED_TRACE(p);
    net->cache(p);
    net->show(p);
    // Removes the banner's draws, so that coverage is judged on this overlay pass alone.
    r.items.clear();
    net->drawOverlay(r);
    // Points just inside the four corners, apart from the bottom right one which the top right
    // replaces here, would be too few without the centre; together they show fills reaching the
    // window's edges.
    for (eng::Vec2 q : {eng::Vec2{1, 1}, eng::Vec2{384, 512}, eng::Vec2{767, 1023}, eng::Vec2{1, 1023}})
      EXPECT_TRUE(r.covered(q));
    // Needed before the next pass, because a second full-screen ad is not shown over the first.
    net->closeFullScreen();
  }
}

// What the ads draw changes only with the overlays' count: a frame that leaves the count alone puts the
// ads' last draws down again without asking them.
TEST_F(SimAdNetworkTest, EveryChangeOfWhatTheAdsDrawMovesTheOverlaysCount) {
  make(SimAdMode::Instant);
  frames(1);
  struct Step {
    const char* name;
    void (*apply)(SimAdNetwork& n);
  };
  const Step steps[] = {
      {"the banner shown",
       [](SimAdNetwork& n) {
         n.cache("home");
         n.show("home");
       }},
      {"the banner hidden", [](SimAdNetwork& n) { n.hide("home"); }},
      {"a video shown",
       [](SimAdNetwork& n) {
         n.cache("rewarded");
         n.show("rewarded");
       }},
      {"a frame of the video", [](SimAdNetwork& n) { n.advance(1.0 / 60); }},
      {"its reward granted", [](SimAdNetwork& n) { n.grantReward(); }},
      {"the video closed", [](SimAdNetwork& n) { n.closeFullScreen(); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::uint64_t before = eng::overlayChanges();
    step.apply(*net);
    EXPECT_GT(eng::overlayChanges(), before);
  }
  const std::uint64_t still = eng::overlayChanges();
  frames(30);
  EXPECT_EQ(eng::overlayChanges(), still) << "nothing on screen, and the count moved";
}

TEST(SimAdMode, ParsesTheCommandLineNames) {
  EXPECT_EQ(parseSimAdMode("off"), SimAdMode::Off);
  EXPECT_EQ(parseSimAdMode("sim"), SimAdMode::Sim);
  EXPECT_EQ(parseSimAdMode("instant"), SimAdMode::Instant);
  // Names are matched by case, and an unknown or empty name gives nullopt rather than a default
  // mode.
  EXPECT_EQ(parseSimAdMode("Sim"), std::nullopt);
  EXPECT_EQ(parseSimAdMode(""), std::nullopt);
  // Round trip: the name printed for each mode must be one the parser accepts for that same mode.
  for (SimAdMode m : {SimAdMode::Off, SimAdMode::Sim, SimAdMode::Instant})
    EXPECT_EQ(parseSimAdMode(simAdModeName(m)), m);
}

}  // namespace
