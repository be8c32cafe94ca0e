// What every platform keeps, checked on the headless platform and on the SDL platform (SDL's dummy video
// and audio drivers): launch order, the input entry (window pixels in, view points out, in the next
// frame), the overlay's ownership of a touch, the observer, the key overlay, the wheel, the lifecycle,
// the recorded services, fixed steps and the hook that ends a run, and screenshots.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/headless/headless_platform.h"
#include "engine/backend/null/null_graphics.h"
#include "engine/backend/null/png_header.h"
#include "engine/backend/sdl/sdl_platform.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/services/device.h"
#include "engine/services/host_bridge.h"
#include "engine/services/key_value_store.h"
#include "engine/services/recording_audio.h"
#include "engine/services/services.h"
#include "tests/support/recording_layer.h"
#include "tests/support/temp_dir.h"

using namespace eng;
using Phase = EventDispatcher::TouchPhase;

namespace {

using testsupport::TempDir;

using testsupport::expectSeen;
using testsupport::RecordingLayer;

// The application the platform launches: a 768 × 1024 exact-fit design over the 600 × 400 window.
class ContractApp : public Application {
 public:
  void initContextAttributes() override { calls.push_back("context"); }
  bool didFinishLaunching() override {
    calls.push_back("launched");
    Director* d = Director::getInstance();
    // A platform may have set a view before launching; that one is kept, and only its design size
    // is set.
    if (!d->view()) d->setView(View::create("contract"));
    d->view()->setDesignSize(768, 1024, FitPolicy::ExactFit);
    Scene* s = Scene::create();
    // The scene owns the layer; the pointer kept here is for the tests to read what it received.
    layer = createAutoreleased<RecordingLayer>();
    s->addChild(layer);
    d->runWithScene(s);
    return true;
  }
  void didEnterBackground() override {
    calls.push_back("background");
    // It is the application that stops the director here and starts it again below. The background
    // tests count on this for game time to stand still.
    Director::getInstance()->stopAnimation();
  }
  void willEnterForeground() override {
    calls.push_back("foreground");
    Director::getInstance()->startAnimation();
  }
  std::vector<std::string> calls;
  RecordingLayer* layer = nullptr;
};

// Headless and Sdl give the typed tests the same three things: whether the platform is
// interactive, how to make it over a temporary folder, and how to let enough time pass for a step.
// Another platform joins the contract with a struct like these and a place in the list of types.
struct Headless {
  static constexpr bool kInteractive = false;
  static std::unique_ptr<Platform> make(const TempDir& tmp) {
    HeadlessOptions o;
    // The same window size as in Sdl below; the expected touch positions are worked out from it.
    o.windowSize = {600, 400};
    o.storePath = tmp.file("store.sqlite");
    o.assetsDir = tmp.path();
    o.assetMarker = "";
    o.writableDir = tmp.path();
    return std::make_unique<HeadlessPlatform>(o);
  }
  static void letTimePass() {}  // a headless frame is one step
};

struct Sdl {
  static constexpr bool kInteractive = true;
  static std::unique_ptr<Platform> make(const TempDir& tmp) {
    SdlPlatformOptions o;
    o.window.width = 600;
    o.window.height = 400;
    o.storePath = tmp.file("store.sqlite");
    o.assetsDir = tmp.path();
    o.assetMarker = "";
    o.writableDir = tmp.path();
    return std::make_unique<SdlPlatform>(o);
  }
  // Steps on this platform follow the clock, so without a wait a frame may come round with no step
  // due.
  static void letTimePass() { SDL_Delay(20); }  // more than a step of real time
};

template <class P>
class PlatformContract : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the platform is made, because SDL picks its drivers when it starts up. The tests
    // then need neither a display nor a sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The director is a singleton; what an earlier test left in it, its frame count included, must
    // not reach this one.
    Director::reset();
    platform = P::make(tmp);
    ASSERT_TRUE(platform->assetsFound());
    std::string error;
    ASSERT_TRUE(platform->start(&error)) << error;
    ASSERT_TRUE(platform->launch(app));
    ASSERT_NE(app.layer, nullptr);
  }
  // Ends the platform while the application and the folder holding its store are still there.
  void TearDown() override { platform.reset(); }
  /// Runs frames until at least one logic step has run.
  void frame() {
    Director* d = Director::getInstance();
    // Counts logic steps and not calls, since a call to runFrame may run none. After 100 tries
    // without a step the test fails instead of hanging.
    const auto before = d->frames();
    for (int i = 0; i < 100 && d->frames() == before; ++i) {
      P::letTimePass();
      ASSERT_TRUE(platform->runFrame({}));
    }
    ASSERT_GT(d->frames(), before);
  }
  RecordingLayer& game() { return *app.layer; }

  // Declared first and so destroyed last: the store and the assets lie in this folder.
  TempDir tmp;
  ContractApp app;
  std::unique_ptr<Platform> platform;
};

using Platforms = ::testing::Types<Headless, Sdl>;
class PlatformNames {
 public:
  template <class T>
  static std::string GetName(int) {
    // Names the two runs in the test output, where gtest would otherwise only number them.
    return std::is_same_v<T, Headless> ? "Headless" : "Sdl";
  }
};
TYPED_TEST_SUITE(PlatformContract, Platforms, PlatformNames);

TYPED_TEST(PlatformContract, LaunchesInOrderAndPutsItsServicesInPlace) {
  EXPECT_EQ(this->app.calls, (std::vector<std::string>{"context", "launched"}));
  Platform& p = *this->platform;
  // Addresses are compared, so it has to be the platform's own objects that the game reaches, not
  // equal ones.
  EXPECT_EQ(Director::getInstance()->graphics(), &p.graphics());
  EXPECT_EQ(&services().audio(), &p.audio());
  EXPECT_EQ(&services().device(), &p.device());
  EXPECT_EQ(&services().store(), &p.store());
  EXPECT_EQ(&services().host(), &p.host());
  EXPECT_EQ(&services().assets(), &p.assets());
  EXPECT_EQ(p.isInteractive(), TypeParam::kInteractive);
  // Drawing coordinates start at the bottom left and window pixels at the top left, so the
  // design's lower-right corner (768, 0) is the window's (600, 400).
  EXPECT_EQ(p.designToWindow({768, 0}), (Vec2{600, 400}));
}

TYPED_TEST(PlatformContract, TouchesEnterAtWindowPixelsAndReachTheGameInTheNextFrame) {
  // 600 × 400 pixels onto 768 × 1024: x × 1.28, y × 2.56.
  this->platform->press({300, 100});
  // 330 × 1.28 = 422.4: positions keep their fractions and are not rounded to whole points.
  this->platform->move({330, 150});
  this->platform->release({450, 300});
  // Input is only queued when it enters; the game gets it inside a frame, in the order it came.
  EXPECT_TRUE(this->game().seen.empty());
  this->frame();
  expectSeen(this->game().seen,
             {{Phase::Began, {384, 256}}, {Phase::Moved, {422.4f, 384}}, {Phase::Ended, {576, 768}}});
}

TYPED_TEST(PlatformContract, AnOverlayThatTakesATouchsBeganOwnsAllOfItAndOnlyThen) {
  struct Case {
    const char* name;
    bool take;
    std::vector<Phase> overlaySees;
    std::size_t gameSees;
  };
  // The answer to Began settles the whole touch. Once declined, the overlay is not asked about
  // Moved and Ended, and all three phases go to the game.
  const Case cases[] = {
      {"taken", true, {Phase::Began, Phase::Moved, Phase::Ended}, 0},
      {"declined: the rest goes to the game alone", false, {Phase::Began}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Phase> overlay;
    std::vector<Vec2> where;
    this->platform->overlayTouch = [&](Phase ph, Vec2 design) {
      overlay.push_back(ph);
      where.push_back(design);
      return c.take;
    };
    // Both cases share one layer, so what the previous case left there is dropped before counting.
    this->game().seen.clear();
    this->platform->press({300, 100});
    this->platform->move({310, 110});
    this->platform->release({310, 110});
    this->frame();
    EXPECT_EQ(overlay, c.overlaySees);
    EXPECT_EQ(this->game().seen.size(), c.gameSees);
    ASSERT_FALSE(where.empty());
    // 300 × 1.28 = 384 across; 100 × 2.56 = 256 from the top is 1024 - 256 = 768 from the bottom.
    EXPECT_EQ(where[0], (Vec2{384, 768})) << "the overlay sees drawing coordinates";
  }
}

TYPED_TEST(PlatformContract, TheObserverSeesEveryInputFirstEvenWhatTheOverlayTakes) {
  std::vector<std::string> log;
  Platform& p = *this->platform;
  p.observer = [&](const InputEvent& e) {
    switch (e.kind) {
      // The observer is given window pixels: the log shows 12, not the 15.36 it would be in design
      // points.
      case InputEvent::Kind::Touch: log.push_back("touch " + std::to_string(static_cast<int>(e.windowPx.x))); break;
      case InputEvent::Kind::Key: log.push_back("key " + std::to_string(e.keyCode)); break;
      case InputEvent::Kind::Pad: log.push_back("pad " + std::to_string(e.keyCode)); break;
      case InputEvent::Kind::Wheel: log.push_back("wheel " + std::to_string(static_cast<int>(e.notches))); break;
      case InputEvent::Kind::Background: log.push_back("background"); break;
      case InputEvent::Kind::Foreground: log.push_back("foreground"); break;
    }
  };
  p.overlayTouch = [&](Phase, Vec2) {
    log.push_back("overlay");
    // The overlay takes every touch here, and the observer still has to see both.
    return true;
  };
  p.press({12, 34});
  p.release({12, 34});
  p.keyRelease(kKeyBack);
  p.wheel({1, 1}, -3);
  p.enterBackground();
  p.enterForeground();
  // No frame has been run, so observer and overlay are called as the input enters. In each pair
  // the touch is logged before the overlay, which shows who comes first.
  EXPECT_EQ(log, (std::vector<std::string>{"touch 12", "overlay", "touch 12", "overlay", "key 6", "wheel -3",
                                           "background", "foreground"}));
}

TYPED_TEST(PlatformContract, KeysReachTheGameUnlessTheKeyOverlayTakesThem) {
  this->platform->keyRelease(kKeyBack);
  this->frame();
  EXPECT_EQ(this->game().keys, (std::vector<int>{kKeyBack}));
  this->platform->overlayKey = [](int) { return true; };
  this->platform->keyRelease(kKeyBack);
  this->frame();
  // Still the one key from before: the second was taken by the overlay and never reached the game.
  EXPECT_EQ(this->game().keys.size(), 1u);
}

TYPED_TEST(PlatformContract, APadButtonReachesTheGameAsTheKeyItStandsForAndTheObserverSeesTheButton) {
  struct Case {
    int button;
    int gameGets;
  };
  // Several buttons may stand for one key, as A and Start both do for Enter. Y and X stand for
  // none and arrive under their own codes.
  const Case cases[] = {
      {kPadA, kKeyEnter},
      {kPadStart, kKeyEnter},
      {kPadB, kKeyBack},
      {kPadDpadUp, kKeyUp},
      {kPadDpadDown, kKeyDown},
      {kPadDpadLeft, kKeyLeft},
      {kPadDpadRight, kKeyRight},
      {kPadRightShoulder, kKeyTab},
      {kPadLeftShoulder, kKeyShiftTab},
      {kPadY, kPadY},
      {kPadX, kPadX},
  };
  std::vector<int> observed, overlaid, expected;
  this->platform->observer = [&](const InputEvent& e) {
    if (e.kind == InputEvent::Kind::Pad) observed.push_back(e.keyCode);
  };
  this->platform->overlayKey = [&](int code) {
    overlaid.push_back(code);
    // Declines every key, so the overlay sees them all and the game still gets them.
    return false;
  };
  std::vector<int> buttons;
  for (const Case& c : cases) {
    // All the buttons go in before a single frame is run, so the comparison below also checks that
    // the queue keeps their order.
    this->platform->padButton(c.button);
    buttons.push_back(c.button);
    expected.push_back(c.gameGets);
  }
  this->platform->padButton(kPadFirst + kPadButtonCount);  // no button of any pad: nothing at all
  this->frame();
  EXPECT_EQ(observed, buttons);
  // The overlay is given the key, as the game is; only the observer learns which button it was.
  EXPECT_EQ(overlaid, expected);
  EXPECT_EQ(this->game().keys, expected);
}

TYPED_TEST(PlatformContract, AWheelTurnReachesTheGameAtThePointer) {
  this->platform->wheel({300, 100}, 2.5f);
  EXPECT_TRUE(this->game().wheels.empty());
  this->frame();
  ASSERT_EQ(this->game().wheels.size(), 1u);
  const Wheel& w = this->game().wheels[0];
  EXPECT_FLOAT_EQ(w.notches, 2.5f);
  // Points from the top of the view, scaled as for a touch: 300 × 1.28 and 100 × 2.56.
  // getLocation() turns the height round to 1024 - 256 = 768.
  EXPECT_EQ(w.locationInView, (Vec2{384, 256}));
  EXPECT_EQ(w.getLocation(), (Vec2{384, 768}));
}

TYPED_TEST(PlatformContract, TheLifecycleGoesToTheApplicationAndNoStepRunsInTheBackground) {
  this->frame();
  this->platform->enterBackground();
  const double t = this->platform->time();
  for (int i = 0; i < 3; ++i) {
    TypeParam::letTimePass();
    // Being in the background does not end the run: runFrame goes on returning true.
    ASSERT_TRUE(this->platform->runFrame({}));
  }
  // Exactly equal: not even part of a step may be added while in the background.
  EXPECT_EQ(this->platform->time(), t);
  this->platform->enterForeground();
  this->frame();
  // Time moves on again only after the return; the frame in between is the first to add to it.
  EXPECT_GT(this->platform->time(), t);
  EXPECT_EQ(this->app.calls, (std::vector<std::string>{"context", "launched", "background", "foreground"}));
}

// In the background the steps still come to whoever drives the run (a replay's clock runs on), while the
// game's frame loop skips them: its time stands still.
TYPED_TEST(PlatformContract, InTheBackgroundTheHookIsStillCalledForEveryStepTheGameSkips) {
  this->frame();
  this->platform->enterBackground();
  const double t = this->platform->time();
  int hooked = 0;
  // A call may bring no step when time is taken from the clock, so calls are repeated until three
  // steps were offered, 100 at the most.
  for (int i = 0; i < 100 && hooked < 3; ++i) {
    TypeParam::letTimePass();
    ASSERT_TRUE(this->platform->runFrame([&](double gameTime) {
      // Each skipped step is offered with the same game time, the one at which the game was left.
      EXPECT_EQ(gameTime, t);
      ++hooked;
      return true;
    }));
  }
  EXPECT_GE(hooked, 3);
  EXPECT_EQ(this->platform->time(), t);
  this->platform->enterForeground();
}

TYPED_TEST(PlatformContract, WhatTheGamePlayedAndVibratedIsRecorded) {
  // Set before the effect is played, because the record of an effect holds the volume that applied
  // to it, 0.5 here.
  services().audio().setEffectsVolume(0.5f);
  const int id = services().audio().playEffect("tap.mp3", false, 1, 0, 1);
  services().audio().playBackgroundMusic("music.mp3", true);
  services().device().vibrate(0.1f);
  Application::getInstance()->openURL("market://details");
  const RecordingAudio& audio = this->platform->audio();
  ASSERT_EQ(audio.effects().size(), 1u);
  EXPECT_EQ(audio.effects()[0].path, "tap.mp3");
  // The number the game gets back is the one in the record, so a later call for that effect can be
  // matched to it.
  EXPECT_EQ(audio.effects()[0].id, id);
  EXPECT_FLOAT_EQ(audio.effects()[0].effectsVolume, 0.5f);
  EXPECT_EQ(audio.musicPath(), "music.mp3");
  EXPECT_EQ(this->platform->device().vibrationCount(), 1u);
  // The application passes the address on to the device, which records it; that is why it is
  // looked for there.
  EXPECT_EQ(this->platform->device().urls(), std::vector<std::string>{"market://details"});
  // The folder is given without a slash at the end and comes back with one, so a file name can be
  // added directly.
  EXPECT_EQ(this->platform->device().writablePath(), this->tmp.path() + "/");
  this->platform->store().setInt("k", 7);
  EXPECT_EQ(this->platform->store().getInt("k"), 7);
}

TYPED_TEST(PlatformContract, FramesRunWholeFixedStepsAndAHookCanEndTheRun) {
  std::vector<double> hooked;
  for (int i = 0; i < 3; ++i) {
    TypeParam::letTimePass();
    ASSERT_TRUE(this->platform->runFrame([&](double t) {
      // The hook is called once for every step and gets the time at which that step begins: 0 for
      // the first, then one step more each time.
      hooked.push_back(t);
      return true;
    }));
  }
  Director* d = Director::getInstance();
  // Compared with the director's steps and not with the three calls, as a call can hold no step or
  // more than one.
  ASSERT_EQ(hooked.size(), d->frames());
  ASSERT_FALSE(hooked.empty());
  // Compared with a tolerance, since the time may be a running sum whose rounding grows with the
  // steps.
  for (std::size_t i = 0; i < hooked.size(); ++i) EXPECT_NEAR(hooked[i], i * Platform::kStep, 1e-9);
  EXPECT_NEAR(this->platform->time(), d->frames() * Platform::kStep, 1e-9);

  const auto before = d->frames();
  bool asked = false;
  bool goOn = true;
  // Goes on until a step is due and the hook is asked; before that, nothing has had the chance to
  // end the run.
  for (int i = 0; i < 100 && !asked; ++i) {
    TypeParam::letTimePass();
    goOn = this->platform->runFrame([&](double) {
      asked = true;
      return false;
    });
  }
  EXPECT_TRUE(asked);
  // The hook's refusal comes out as the result of runFrame, which is how the loop around it learns
  // to stop.
  EXPECT_FALSE(goOn);
  EXPECT_EQ(d->frames(), before) << "the step the hook stopped is not run";
}

TYPED_TEST(PlatformContract, AScreenshotIsAPngOfTheWindow) {
  // A frame has to run first, so there is something to take a picture of.
  this->frame();
  const std::string path = this->tmp.file("shot.png");
  ASSERT_TRUE(this->platform->screenshot(path));
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The width and height are read from the file's header, so the check needs no decoder. They are
  // the window's 600 × 400, not the design's 768 × 1024.
  const auto header = readPngHeader(bytes.str());
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->width, 600);
  EXPECT_EQ(header->height, 400);
  // A path that cannot be written is answered with false; the folder is not there.
  EXPECT_FALSE(this->platform->screenshot(this->tmp.file("no/such/folder/shot.png")));
}

}  // namespace

namespace {

// Batch runs that want no drawing at all: the headless platform over the null device.
TEST(HeadlessWithTheNullDevice, DrawsNothingTakesNoScreenshotAndKeepsImageSizes) {
  TempDir tmp;
  // A PNG's first bytes are all the null device reads.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  // PNG numbers are four bytes with the highest first: 40 becomes 0, 0, 0, 40.
  const auto be32 = [](std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  // 13 is the length of the header's data: four bytes each for the width of 40 and the height of
  // 30, and five single bytes. The last number fills the place of the checksum.
  png += be32(13) + "IHDR" + be32(40) + be32(30) + std::string{8, 6, 0, 0, 0} + be32(0);
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the platform looks for it.
  std::ofstream(tmp.file("ball.png"), std::ios::binary) << png;
  HeadlessOptions o;
  o.assetsDir = tmp.path();
  o.assetMarker = "ball.png";
  o.nullGraphics = true;
  // Frames are to be drawn even with the null device, which is what lets the frame counter below
  // reach 1.
  o.drawFrames = true;
  HeadlessPlatform p(o);
  ASSERT_TRUE(p.assetsFound());
  // The cast fails unless the platform really chose the null device, and it opens the way to that
  // device's counters.
  auto* null = dynamic_cast<NullGraphics*>(&p.graphics());
  ASSERT_NE(null, nullptr);
  const auto ball = p.graphics().loadTexture("ball.png");
  EXPECT_EQ(ball->width(), 40);
  EXPECT_EQ(ball->height(), 30);
  // No application is launched here, so the view and the scene it would have set up are put in
  // place by hand.
  Director::getInstance()->setView(std::make_unique<View>(Size{768, 1024}));
  Director::getInstance()->runWithScene(Scene::create());
  p.step();
  EXPECT_EQ(null->nullRenderer().counters().frames, 1u);
  EXPECT_FALSE(p.screenshot(tmp.file("shot.png")));
  // A refused screenshot must not leave an empty file behind either.
  EXPECT_FALSE(std::filesystem::exists(tmp.file("shot.png")));
}

}  // namespace
