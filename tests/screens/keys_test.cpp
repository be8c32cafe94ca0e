// Every screen and popup played from the keyboard and a gamepad: where the focus starts and goes, what a
// key press does (the tap a finger gives, once), the input lock and the back key, and the ring.
#include "engine/core/keys.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/core/node_query.h"
#include "engine/nodes/scroll_view.h"
#include "screens/exit_popup/exit_popup.h"
#include "screens/level_complete/level_complete.h"
#include "screens/level_select/level_screen.h"
#include "screens/play/play_area.h"
#include "screens/theme_picker/theme_selection.h"
#include "shell/focus_ring.h"
#include "shell/globals.h"
#include "shell/screen_layer.h"
#include "tests/screens/menus_fixture.h"

namespace {

using namespace eng;

// Public, so the tables' steps can drive it.
class KeysTest : public MenusTest {
 public:
  using MenusTest::game;
  using MenusTest::toLevelScreen;

  // The top-most screen: the running one, or the popup over it.
  ScreenLayer* topScreen() const {
    auto* screen = game->screen<ScreenLayer>();
    if (!screen) return nullptr;
    for (Node* c : screen->getChildren())
      if (auto* popup = dynamic_cast<ScreenLayer*>(c)) screen = popup;
    return screen;
  }
  // The name of the control whose ring shows, "" for none.
  std::string focus() const {
    ScreenLayer* s = topScreen();
    const Node* n = s ? s->focusShown() : nullptr;
    return n ? n->getName() : "";
  }
  const FocusRing* ring(const ScreenLayer* s) const {
    for (Node* c : s->getChildren())
      if (auto* r = dynamic_cast<FocusRing*>(c)) return r;
    return nullptr;
  }
  void key(int code) { game->key(code); }
  void settle() {
    game->advance(1.2);
    ASSERT_TRUE(game->waitForInput());
  }
  void startLevel(int level) {
    SelectedLevel = level;
    Director::getInstance()->replaceScene(PlayArea::createScene());
    game->step();
    settle();
  }
};

struct Walk {
  const char* screen;
  int levelOpen;
  std::function<void(KeysTest&)> reach;  // from the home screen, by touch
  std::string start;
  std::vector<std::pair<int, std::string>> keys;  // a key and where the focus stands after it
};

class FocusWalk : public KeysTest, public ::testing::WithParamInterface<Walk> {};

TEST_P(FocusWalk, StartsOnTheMainActionAndGoesWhereTheKeysSay) {
  const Walk& w = GetParam();
  StoreSeed seed;
  seed.levelOpen = w.levelOpen;
  boot(seed);
  w.reach(*this);
  EXPECT_EQ(focus(), "") << "no ring before a key";
  int step = 0;
  for (const auto& [code, expected] : w.keys) {
    key(code);
    EXPECT_EQ(focus(), expected) << w.screen << ", key " << ++step << " (" << keyName(code) << ")";
    if (step == 1) {
      EXPECT_EQ(expected, w.start) << "the first key shows where the focus starts, and moves nothing";
    }
  }
}

const Walk kWalks[] = {
    {"home",
     1,
     [](KeysTest&) {},
     "play",
     {{kKeyTab, "play"},
      {kKeyTab, "sound"},
      {kKeyTab, "music"},
      {kKeyTab, "play"},
      {kKeyUp, "sound"},
      {kKeyRight, "music"},
      {kKeyDown, "play"},
      {kKeyShiftTab, "music"}}},
    {"level select",
     6,
     [](KeysTest& t) { t.toLevelScreen(); },
     "level:6",
     {{kKeyRight, "level:6"},
      {kKeyRight, "level:6"},  // the highest open level is the last control: locked ones are passed over
      {kKeyLeft, "level:5"},
      {kKeyUp, "level:1"},
      {kKeyUp, "back"},
      {kKeyRight, "theme"},
      {kKeyRight, "level:1"},
      {kKeyTab, "level:2"},
      {kKeyDown, "level:6"},
      {kKeyShiftTab, "level:5"}}},
    {"theme picker",
     1,
     [](KeysTest& t) {
       t.toLevelScreen();
       ASSERT_TRUE(t.game->tapControl("theme"));
       t.settle();
     },
     "theme:1",
     {{kKeyLeft, "theme:1"}, {kKeyRight, "theme:2"}, {kKeyUp, "close"}, {kKeyTab, "theme:1"}, {kKeyDown, "theme:1"}}},
    {"play",
     9,
     [](KeysTest& t) { t.startLevel(9); },  // seven tubes: four over three
     "tube:1",
     {{kKeyDown, "tube:1"},
      {kKeyRight, "tube:2"},
      {kKeyDown, "tube:5"},
      {kKeyUp, "tube:2"},
      {kKeyUp, "tube:2"},  // the arrows keep to the board
      {kKeyTab, "back"},
      {kKeyTab, "replay"},
      {kKeyTab, "undo"},
      {kKeyTab, "skip"},
      {kKeyTab, "tube:2"},  // back on the board where the cursor was
      {kKeyShiftTab, "skip"}}},
    {"exit popup",
     1,
     [](KeysTest& t) {
       t.startLevel(1);
       ASSERT_TRUE(t.game->tapControl("back"));
       t.settle();
     },
     "no",
     {{kKeyRight, "no"}, {kKeyLeft, "yes"}, {kKeyTab, "no"}, {kKeyRight, "no"}}},
    {"level complete",
     1,
     [](KeysTest& t) {
       t.startLevel(1);
       ASSERT_TRUE(t.game->tapControl("tube:2"));
       t.game->advance(0.2);
       ASSERT_TRUE(t.game->tapControl("tube:1"));
       t.game->advance(1.2);
       ASSERT_NE(t.game->popup<LevelComplete>(), nullptr);
       t.settle();
     },
     "next",
     {{kKeyTab, "next"}, {kKeyDown, "next"}, {kKeyShiftTab, "next"}}},
};

INSTANTIATE_TEST_SUITE_P(EveryScreen, FocusWalk, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<Walk>& i) {
                           std::string n = i.param.screen;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

TEST_F(KeysTest, ReturnAndSpacePressTheFocusedControlJustAsATapOnItDoes) {
  // The same level button pressed by a finger and by each key: the same sound, animation, ad and level.
  struct Press {
    const char* how;
    std::function<void(KeysTest&)> press;
  };
  const Press presses[] = {
      {"tap", [](KeysTest& t) { ASSERT_TRUE(t.game->tapControl("level:3")); }},
      {"Return",
       [](KeysTest& t) {
         t.key(kKeyLeft);  // shows the ring on level 4
         t.key(kKeyLeft);
         t.game->platform().keyRelease(kKeyEnter);
         t.game->step();
       }},
      {"space",
       [](KeysTest& t) {
         t.key(kKeyUp);
         t.key(kKeyLeft);
         t.game->platform().keyRelease(kKeySpace);
         t.game->step();
       }},
      {"gamepad A",
       [](KeysTest& t) {
         t.key(kKeyDown);
         t.game->pad(kPadDpadLeft);
         t.game->platform().padButton(kPadA);
         t.game->step();
       }},
  };
  for (const Press& p : presses) {
    game.reset();
    StoreSeed seed;
    seed.levelOpen = 4;
    boot(seed);
    toLevelScreen();
    const int taps = game->effectCount(kTap);
    const int ads0 = adCalls("show", "gameover");
    p.press(*this);
    auto* screen = game->screen<LevelScreen>();
    ASSERT_NE(screen, nullptr) << p.how;
    EXPECT_EQ(game->effectCount(kTap), taps + 1) << p.how;
    EXPECT_EQ(adCalls("show", "gameover"), ads0 + 1) << p.how;
    EXPECT_EQ(SelectedLevel, 3) << p.how;
    game->advance(0.1);
    EXPECT_LT(screen->levelButton(3)->getScaleX(), 1.f) << p.how << ": the press animation runs";
    ASSERT_TRUE(waitForScreen("PlayArea")) << p.how;
    EXPECT_EQ(game->screen<PlayArea>()->getLevel(), 3) << p.how;
  }
}

TEST_F(KeysTest, AKeyIsOneTapNeverTwoAndNoKeyActsWhileTheInputLockHolds) {
  boot();
  // The play button locks input until the level select screen's first second is over.
  ASSERT_TRUE(game->tapControl("play"));
  ASSERT_TRUE(waitForScreen("LevelScreen"));
  ASSERT_FALSE(game->inputEnabled());
  for (int code : {kKeyRight, kKeyEnter, kKeySpace}) key(code);
  game->pad(kPadA);
  EXPECT_EQ(game->effectCount(kTap), 1) << "the play button's own";
  EXPECT_EQ(focus(), "") << "a key that never arrived shows no ring";
  settle();
  EXPECT_EQ(game->sceneName(), "LevelScreen") << "no level was started";

  startLevel(3);
  PlayArea* play = game->screen<PlayArea>();
  // Two presses in one frame: the first lifts the ball and locks input, so the second is lost, not kept.
  game->platform().keyRelease(kKeyEnter);
  game->platform().keyRelease(kKeyEnter);
  game->step();
  EXPECT_TRUE(play->isLifted());
  EXPECT_EQ(play->getHistoryTop(), 1);
  EXPECT_EQ(game->effectCount(PlayArea::kBallUpSound), 1);
  EXPECT_FALSE(game->inputEnabled());
  key(kKeyRight);  // still within the lift's lock
  EXPECT_EQ(focus(), "tube:1");
  ASSERT_TRUE(game->waitForInput());
  key(kKeyRight);
  key(kKeyRight);
  key(kKeyRight);
  EXPECT_EQ(focus(), "tube:4");
  key(kKeyEnter);
  EXPECT_FALSE(play->isLifted()) << "dropped into the empty tube 4";
  EXPECT_EQ(play->tubeGridAt(4, 1), play->historyRecord(1).ball);
  EXPECT_EQ(game->effectCount(PlayArea::kBallDownSound), 1);
}

TEST_F(KeysTest, TheRingShowsWhileKeysAreInUseAndGoesAtTheNextTouch) {
  StoreSeed seed;
  seed.levelOpen = 120;
  boot(seed);
  settle();
  ScreenLayer* home = game->screen<ScreenLayer>();
  EXPECT_EQ(ring(home), nullptr) << "nothing is added to a screen played by touch";
  key(kKeyDown);
  ASSERT_NE(ring(home), nullptr);
  EXPECT_TRUE(ring(home)->isVisible());
  EXPECT_EQ(focus(), "play");
  game->tap(400, 700);  // on nothing
  EXPECT_EQ(focus(), "");
  EXPECT_FALSE(ring(home)->isVisible());

  // Keys in use carry over to the next screen: its ring shows at once, its grid scrolled to the focus.
  key(kKeyEnter);
  ASSERT_TRUE(waitForScreen("LevelScreen"));
  EXPECT_EQ(focus(), "level:120");
  EXPECT_TRUE(isReachable(named("level:120"))) << "scrolled into view";
  // By touch the grid opens at its top, as it always did.
  settle();
  game->back();
  ASSERT_TRUE(waitForScreen("MainScreen"));
  settle();
  ASSERT_TRUE(game->tapControl("play"));
  ASSERT_TRUE(waitForScreen("LevelScreen"));
  EXPECT_EQ(focus(), "");
  EXPECT_FALSE(isReachable(named("level:120")));
  EXPECT_TRUE(isReachable(named("level:1")));
}

TEST_F(KeysTest, AFocusScrolledAwayShowsNoRingUntilTheNextKeyBringsItBack) {
  StoreSeed seed;
  seed.levelOpen = 8;
  boot(seed);
  toLevelScreen();
  key(kKeyDown);
  ASSERT_EQ(focus(), "level:8");
  const Vec2 grid = game->controlCentre("level:8");
  game->platform().wheel(grid, -30);  // far down the grid, past the open levels
  game->advance(1.0);
  EXPECT_FALSE(isReachable(named("level:8")));
  EXPECT_EQ(focus(), "") << "no ring over the header";
  key(kKeyLeft);  // shows where the focus is, scrolled back into view, and moves nothing
  EXPECT_EQ(focus(), "level:8");
  EXPECT_TRUE(isReachable(named("level:8")));
}

TEST_F(KeysTest, AButtonGrowingInFromNothingShowsItsRingOnceItHasGrown) {
  boot();
  startLevel(1);
  key(kKeyTab);  // shows the cursor on tube 1
  key(kKeyTab);
  ASSERT_EQ(focus(), "back");
  key(kKeyEnter);
  game->advance(0.25);  // the exit popup is up, its buttons still growing in from nothing
  ASSERT_NE(game->popup<Exit_Popup>(), nullptr);
  const FocusRing* r = ring(topScreen());
  EXPECT_TRUE(r == nullptr || !r->isVisible()) << "no ring round a box of nothing";
  EXPECT_EQ(focus(), "");
  game->advance(0.5);
  EXPECT_EQ(focus(), "no");
}

TEST_F(KeysTest, TheBackKeyKeepsItsMeaningOnTheKeyboardAndTheGamepad) {
  struct Case {
    const char* how;
    std::function<void(KeysTest&)> back;
  };
  const Case cases[] = {
      {"Escape", [](KeysTest& t) { t.game->back(); }},
      {"gamepad B", [](KeysTest& t) { t.game->pad(kPadB); }},
  };
  for (const Case& c : cases) {
    game.reset();
    boot();
    toLevelScreen();
    key(kKeyDown);
    c.back(*this);
    EXPECT_EQ(game->sceneName(), "MainScreen") << c.how << ": at once, no fade";
    startLevel(1);
    ASSERT_TRUE(game->tapControl("back"));
    settle();
    c.back(*this);  // the exit popup only switches its own key listener off
    EXPECT_NE(game->popup<Exit_Popup>(), nullptr) << c.how;
    EXPECT_EQ(game->sceneName(), "PlayArea") << c.how;
    // The keys still press it, as a tap still would.
    key(kKeyEnter);
    game->advance(0.3);
    EXPECT_EQ(game->popup<Exit_Popup>(), nullptr) << c.how << ": No closed it";
  }
}

TEST_F(KeysTest, UnderAPopupTheScreenBeneathHearsNoFocusKeyAndGetsItsRingBackWhenItGoes) {
  StoreSeed seed;
  seed.levelOpen = 2;
  boot(seed);
  toLevelScreen();
  key(kKeyUp);
  key(kKeyUp);
  key(kKeyRight);
  ASSERT_EQ(focus(), "theme");
  key(kKeyEnter);
  game->advance(0.3);
  ASSERT_NE(game->popup<Theme_Selection>(), nullptr);
  settle();
  auto* levels = game->screen<LevelScreen>();
  EXPECT_EQ(levels->focusShown(), nullptr) << "no ring under the popup";
  EXPECT_EQ(focus(), "theme:1");
  for (int code : {kKeyRight, kKeyRight, kKeyDown, kKeyShiftTab}) key(code);
  EXPECT_EQ(focus(), "theme:2");
  key(kKeyUp);
  EXPECT_EQ(focus(), "close");
  key(kKeyEnter);  // closes the picker: the level select screen is back, its focus where it was
  EXPECT_EQ(game->popup<Theme_Selection>(), nullptr);
  EXPECT_EQ(focus(), "theme");
  EXPECT_EQ(SelectedBall, 1) << "the picker's keys never chose a theme";
}

}  // namespace
