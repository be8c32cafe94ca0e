// The pattern every screen follows: the input lock, the back key, the design scale.
#include <gtest/gtest.h>

#include "automation/game_harness.h"
#include "engine/core/director.h"
#include "engine/core/view.h"
#include "screens/home/main_screen.h"
#include "screens/level_select/level_screen.h"
#include "shell/design_scale.h"
#include "shell/screen_layer.h"

namespace {
std::vector<std::string>* g_keys = nullptr;

// A screen and a popup that only say when the back key reaches them.
class RecordingLayer : public ScreenLayer {
 public:
  explicit RecordingLayer(std::string name = "screen") : name_(std::move(name)) {}
  bool init() override {
    finishInit();
    return true;
  }
  void onBackKey() override {
    if (g_keys) g_keys->push_back(name_);
    ScreenLayer::onBackKey();
  }

 private:
  std::string name_;
};

class RecordingPopup : public RecordingLayer {
 public:
  RecordingPopup() : RecordingLayer("popup") {}
};

}  // namespace

TEST(ScreenPattern, InputIsOffForTheFirstSecondAndATapThenIsLostNotQueued) {
  GameHarness game;
  game.step();
  EXPECT_FALSE(game.inputEnabled());
  ASSERT_TRUE(game.tapControl("play"));  // inside the lock
  game.advance(1.2);
  EXPECT_TRUE(game.inputEnabled());
  EXPECT_EQ(game.effectCount("tap button.mp3"), 0) << "the early tap never arrives";
  EXPECT_NE(game.screen<MainScreen>(), nullptr);
}

TEST(ScreenPattern, TouchEnableAfterOneSecondAndKeyBackOnAfterTwoCountFromTheScreensStart) {
  GameHarness game;
  game.advance(3.0);
  const double start = game.time();
  eng::Director::getInstance()->replaceScene(ScreenLayer::createSceneFor<RecordingLayer>());
  game.step();  // the new screen runs from the end of this frame
  auto* screen = game.screen<RecordingLayer>();
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(game.inputEnabled());
  EXPECT_FALSE(screen->isKeypadEnabled());
  while (!game.inputEnabled()) game.step();
  EXPECT_NEAR(game.time() - start, 1.0 + 1.0 / 60, 1e-9);
  EXPECT_TRUE(screen->isKeypadEnabled());
  screen->setKeypadEnabled(false);
  while (!screen->isKeypadEnabled()) game.step();
  EXPECT_NEAR(game.time() - start, 2.0 + 1.0 / 60, 1e-9);
}

TEST(ScreenPattern, APopupAndItsScreenBothGetTheBackKeyPopupFirst) {
  std::vector<std::string> keys;
  g_keys = &keys;
  {
    GameHarness game;
    eng::Director::getInstance()->replaceScene(ScreenLayer::createSceneFor<RecordingLayer>());
    game.step();
    auto* screen = game.screen<RecordingLayer>();
    ASSERT_NE(screen, nullptr);
    // As in the game, the popup comes once the screen's input lock is over (the screen's key listener is
    // on then; a popup never switches it on under itself).
    game.advance(1.1);
    screen->addPopup<RecordingPopup>();
    game.advance(2.1);
    game.back();
    game.back();  // both switched their key listeners off
  }
  g_keys = nullptr;
  EXPECT_EQ(keys, (std::vector<std::string>{"popup", "screen"}));
}

TEST(ScreenPattern, TheBackKeyOverTheThemePickerGoesHomeAtOnce) {
  GameHarness game;
  game.advance(1.1);
  ASSERT_TRUE(game.tapControl("play"));
  game.waitForScene();
  game.waitForInput();
  ASSERT_TRUE(game.tapControl("theme"));
  game.advance(1.5);
  game.advance(1.0);  // past the level select screen's own two seconds
  game.back();
  EXPECT_NE(game.screen<MainScreen>(), nullptr);
}

TEST(ScreenPattern, TheDesignFactorsFollowTheReportedWindowSize) {
  struct Case {
    eng::Size size;
    float h, v;
  };
  const Case cases[] = {{{768, 1024}, 1.f, 1.f},
                        {{1024, 768}, 1.f, 1.f},
                        {{900, 900}, 900.f / 1024, 900.f / 1024},
                        {{384, 512}, 0.5f, 0.5f}};
  GameHarness::Options o;
  o.launch = false;
  GameHarness game(o);
  for (const Case& c : cases) {
    eng::Director::getInstance()->setView(std::make_unique<eng::View>(c.size));
    EXPECT_FLOAT_EQ(scale::h(), c.h) << c.size.width << "x" << c.size.height;
    EXPECT_FLOAT_EQ(scale::v(), c.v) << c.size.width << "x" << c.size.height;
  }
  EXPECT_FLOAT_EQ(scale::mul(1.1, 1.0f, 0.8f), static_cast<float>(1.1 * 1.0 * static_cast<double>(0.8f)));
}
