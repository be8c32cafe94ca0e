// The window, its view and the input it turns into engine events, on SDL's dummy video driver with
// synthetic events.
#include <memory>
#include <optional>

#include "engine/backend/sdl/sdl_input.h"
#include "engine/backend/sdl/sdl_window_view.h"
#include "engine/core/keys.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/screenshot.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/platform_input.h"
#include "sdl_fixture.h"
#include "tests/support/recording_layer.h"

using namespace eng;
using Phase = EventDispatcher::TouchPhase;

namespace {

using testsupport::expectSeen;
using testsupport::RecordingLayer;

class WindowTest : public sdltest::EngineTest {
 protected:
  void SetUp() override {
    sdltest::EngineTest::SetUp();
    SdlWindowOptions o;
    o.width = 600;
    o.height = 400;
    o.resolve = [this](const std::string& n) { return tmp_.file(n); };
    std::string error;
    auto v = SdlWindowView::open(o, &error);
    ASSERT_NE(v, nullptr) << error;
    view_ = v.get();
    view_->setDesignSize(768, 1024, FitPolicy::ExactFit);
    sink_.setView(view_);
    Director* d = Director::getInstance();
    d->setView(std::move(v));
    d->setGraphics(&view_->graphics());
    Scene* s = Scene::create();
    layer_ = createAutoreleased<RecordingLayer>();
    s->addChild(layer_);
    d->runWithScene(s);
    input_.pump(view_);  // whatever the window itself queued on opening
  }

  void push(SDL_Event e) { SDL_PushEvent(&e); }
  void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      e.button.which = which;
    }
    push(e);
  }
  void keyUp(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = k;
    push(e);
  }
  void windowEvent(Uint8 ev, int d1 = 0, int d2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    e.window.data1 = d1;
    e.window.data2 = d2;
    push(e);
  }
  // Pumps the events and runs one frame so the game receives them.
  void frame() {
    input_.pump(view_);
    Director::getInstance()->stepFrame(1.0 / 60);
  }

  sdltest::TempDir tmp_;
  SdlWindowView* view_ = nullptr;
  RecordingLayer* layer_ = nullptr;
  PlatformInput sink_;
  SdlInput input_{sink_};
};

TEST_F(WindowTest, AClickBecomesATouchAtTheExactFitViewPoint) {
  EXPECT_EQ(view_->pixelSize(), (Size{600, 400}));
  // 600 × 400 pixels onto 768 × 1024: x × 1.28, y × 2.56.
  mouse(SDL_MOUSEBUTTONDOWN, 300, 100);
  mouse(SDL_MOUSEMOTION, 330, 150);
  mouse(SDL_MOUSEBUTTONUP, 450, 300);
  mouse(SDL_MOUSEMOTION, 10, 10);  // no button held: nothing
  frame();
  expectSeen(layer_->seen, {{Phase::Began, {384, 256}}, {Phase::Moved, {422.4f, 384}}, {Phase::Ended, {576, 768}}});
}

TEST_F(WindowTest, TheMappingFollowsAResize) {
  windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 384, 1024);
  input_.pump(view_);
  EXPECT_EQ(view_->pixelSize(), (Size{384, 1024}));
  mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
  mouse(SDL_MOUSEBUTTONUP, 100, 100);
  frame();
  expectSeen(layer_->seen, {{Phase::Began, {200, 100}}, {Phase::Ended, {200, 100}}});
}

TEST_F(WindowTest, FingersAreTouchesAndSynthesisedMiceAreIgnored) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 7;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  push(e);
  mouse(SDL_MOUSEBUTTONDOWN, 300, 100, SDL_TOUCH_MOUSEID);  // SDL's copy of the finger
  e.tfinger.fingerId = 8;                                   // a second finger while the first is down: ignored
  push(e);
  e.type = SDL_FINGERUP;
  e.tfinger.fingerId = 7;
  e.tfinger.x = 0.75f;
  push(e);
  frame();
  expectSeen(layer_->seen, {{Phase::Began, {384, 256}}, {Phase::Ended, {576, 256}}});
}

TEST_F(WindowTest, EscapeAndBackspaceAreTheBackKey) {
  for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_a}) keyUp(k);
  SDL_Event down{};
  down.type = SDL_KEYDOWN;  // a press alone is not a release
  down.key.keysym.sym = SDLK_ESCAPE;
  push(down);
  frame();
  EXPECT_EQ(layer_->keys, (std::vector<int>{kKeyBack, kKeyBack}));
  EXPECT_EQ(kKeyBack, 6);
}

// The names a replay gives keys are SDL's own: each one SDL reads back as the key this window turns into
// the same engine code.
TEST(SdlKeys, EveryKeyNameIsSdlsNameOfAKeyThatReachesTheGameAsThatKey) {
  for (const KeyNameEntry& e : keyNames()) {
    const std::string name(e.name);
    if (name == "back") continue;  // ours: the back key, whichever key gives it
    if (name == "Shift+Tab") {
      EXPECT_EQ(SdlInput::keyCode(SDL_GetKeyFromName("Tab"), KMOD_LSHIFT), kKeyShiftTab);
      EXPECT_EQ(SdlInput::keyCode(SDL_GetKeyFromName("Tab"), KMOD_RSHIFT), kKeyShiftTab);
      continue;
    }
    const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    ASSERT_NE(key, SDLK_UNKNOWN) << name << " is no name SDL knows";
    EXPECT_EQ(SdlInput::keyCode(key, KMOD_NONE), std::optional<int>(e.code)) << name;
  }
  for (SDL_Keycode other : {SDLK_a, SDLK_F1, SDLK_LSHIFT, SDLK_q})
    EXPECT_EQ(SdlInput::keyCode(other, KMOD_NONE), std::nullopt) << SDL_GetKeyName(other);
}

TEST_F(WindowTest, KeysReachTheGameOnceEachWhenReleased) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;  // presses, and the window's repeats of them, are not releases
  e.key.keysym.sym = SDLK_RETURN;
  push(e);
  e.key.repeat = 1;
  push(e);
  for (SDL_Keycode k : {SDLK_RETURN, SDLK_SPACE, SDLK_LEFT, SDLK_UP, SDLK_h, SDLK_KP_ENTER}) keyUp(k);
  e = SDL_Event{};
  e.type = SDL_KEYUP;
  e.key.keysym.sym = SDLK_TAB;
  e.key.keysym.mod = KMOD_LSHIFT;
  push(e);
  frame();
  EXPECT_EQ(layer_->keys, (std::vector<int>{kKeyEnter, kKeySpace, kKeyLeft, kKeyUp, kKeyH, kKeyEnter, kKeyShiftTab}));
}

TEST(SdlPads, EveryButtonNameIsSdlsNameOfThatButton) {
  for (int code = kPadFirst; code < kPadFirst + kPadButtonCount; ++code) {
    const std::string name = padButtonName(code);
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    ASSERT_NE(b, SDL_CONTROLLER_BUTTON_INVALID) << name;
    EXPECT_EQ(SdlGamepads::buttonCode(b), std::optional<int>(code)) << name;
    EXPECT_EQ(padButtonNamed(name), std::optional<int>(code)) << name;
  }
  EXPECT_EQ(SdlGamepads::buttonCode(SDL_CONTROLLER_BUTTON_INVALID), std::nullopt);
}

// A gamepad plugged in while the game runs, played, and pulled out: SDL's virtual joystick stands in.
TEST_F(WindowTest, AGamepadPluggedInPlaysAsTheKeysItStandsForAndGoesWhenPulledOut) {
  // SDL holds a pad's buttons back while no window has the keyboard, and the dummy driver's never has.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  ASSERT_TRUE(input_.openGamepads());
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(device);
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  frame();
  EXPECT_EQ(input_.gamepads().count(), 1u);

  const auto press = [&](SDL_GameControllerButton b) {
    const std::size_t before = layer_->keys.size();
    SDL_JoystickSetVirtualButton(joystick, b, 1);
    SDL_JoystickUpdate();
    frame();
    EXPECT_EQ(layer_->keys.size(), before) << "nothing while the button is down";
    SDL_JoystickSetVirtualButton(joystick, b, 0);
    SDL_JoystickUpdate();
    frame();
  };
  const auto push = [&](SDL_GameControllerAxis axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick, axis, value);
    SDL_JoystickUpdate();
    frame();
  };
  press(SDL_CONTROLLER_BUTTON_A);
  press(SDL_CONTROLLER_BUTTON_B);
  press(SDL_CONTROLLER_BUTTON_Y);
  press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  push(SDL_CONTROLLER_AXIS_LEFTX, -30000);  // the stick pushed left and held: one step
  push(SDL_CONTROLLER_AXIS_LEFTX, -32000);
  push(SDL_CONTROLLER_AXIS_LEFTX, -12000);  // not yet back to rest
  push(SDL_CONTROLLER_AXIS_LEFTX, -30000);
  push(SDL_CONTROLLER_AXIS_LEFTX, 0);
  push(SDL_CONTROLLER_AXIS_LEFTY, 30000);  // then down, once
  push(SDL_CONTROLLER_AXIS_LEFTY, 0);
  EXPECT_EQ(layer_->keys, (std::vector<int>{kKeyEnter, kKeyBack, kPadY, kKeyRight, kKeyLeft, kKeyDown}));

  SDL_JoystickClose(joystick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
  frame();
  EXPECT_EQ(input_.gamepads().count(), 0u);
  SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
}

TEST_F(WindowTest, AnOverlayThatTakesABeganKeepsTheWholeTouch) {
  std::vector<Phase> overlaySaw;
  bool take = true;
  sink_.overlayTouch = [&](Phase p, Vec2) {
    overlaySaw.push_back(p);
    return take;
  };
  mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  mouse(SDL_MOUSEMOTION, 20, 20);
  mouse(SDL_MOUSEBUTTONUP, 20, 20);
  frame();
  EXPECT_TRUE(layer_->seen.empty());
  EXPECT_EQ(overlaySaw, (std::vector<Phase>{Phase::Began, Phase::Moved, Phase::Ended}));

  take = false;  // declined: the game gets all of it, the overlay only the began
  overlaySaw.clear();
  mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  mouse(SDL_MOUSEBUTTONUP, 10, 10);
  frame();
  EXPECT_EQ(layer_->seen.size(), 2u);
  EXPECT_EQ(overlaySaw, (std::vector<Phase>{Phase::Began}));

  sink_.overlayKey = [](int) { return true; };
  keyUp(SDLK_ESCAPE);
  frame();
  EXPECT_TRUE(layer_->keys.empty());
}

TEST_F(WindowTest, BackgroundAndForegroundAreReportedOncePerChange) {
  int bg = 0, fg = 0;
  sink_.observer = [&](const InputEvent& e) {
    bg += e.kind == InputEvent::Kind::Background;
    fg += e.kind == InputEvent::Kind::Foreground;
  };
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  input_.pump(view_);
  EXPECT_EQ(bg, 1);
  EXPECT_EQ(fg, 0);
  EXPECT_TRUE(input_.inBackground());
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  input_.pump(view_);
  EXPECT_EQ(bg, 1);
  EXPECT_EQ(fg, 1);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  input_.pump(view_);
  EXPECT_EQ(bg, 2);
}

TEST_F(WindowTest, F3TogglesStatisticsAndCloseQuits) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F3;
  push(e);
  EXPECT_TRUE(input_.pump(view_));
  EXPECT_TRUE(Director::getInstance()->isDisplayStats());
  e.key.repeat = 1;  // held down: no second toggle
  push(e);
  input_.pump(view_);
  EXPECT_TRUE(Director::getInstance()->isDisplayStats());

  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  EXPECT_FALSE(input_.pump(view_));
  EXPECT_TRUE(input_.quitRequested());
}

TEST_F(WindowTest, TheWheelScrollsTheScrollViewUnderThePointer) {
  auto* sv = ScrollView::create();
  sv->setContentSize({400, 400});
  sv->setPosition(100, 100);  // design 100..500 × 100..500 → window x 78..390, y 203..359
  sv->setInnerContainerSize({400, 2000});
  layer_->addChild(sv);
  Director::getInstance()->stepFrame(1.0 / 60);
  const float top = sv->getInnerContainerPosition().y;
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -2;  // towards the user: further down the content, so the content moves up
  e.wheel.preciseY = -2;
  e.wheel.mouseX = 200;
  e.wheel.mouseY = 300;
  push(e);
  frame();
  for (int i = 0; i < 60; ++i) Director::getInstance()->stepFrame(1.0 / 60);  // the notches glide there
  EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, top + 2 * ScrollView::kWheelStep);
  e.wheel.mouseX = 500;  // outside the view
  push(e);
  frame();
  for (int i = 0; i < 60; ++i) Director::getInstance()->stepFrame(1.0 / 60);
  EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, top + 2 * ScrollView::kWheelStep);
}

TEST(WindowFactory, MakesTheDirectorsViewGraphicsAndScreenshots) {
  sdltest::useDummyDrivers();
  Director::reset();
  sdltest::TempDir tmp;
  SdlWindowOptions o;
  o.resolve = [&](const std::string& n) { return tmp.file(n); };
  installSdlViewFactory(o);
  std::unique_ptr<View> v = View::create("Marble Sort");
  ASSERT_NE(v, nullptr) << sdlViewError();
  auto* w = dynamic_cast<SdlWindowView*>(v.get());
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(w->window()), "Marble Sort");
  // With no size asked for, the window is a phone's 9:16, as tall as the desktop comfortably allows.
  const Size frame = v->pixelSize();
  EXPECT_NEAR(frame.width / frame.height, 9.f / 16.f, 0.01f);
  EXPECT_GE(frame.height, 320.f);
  Director* d = Director::getInstance();
  EXPECT_EQ(d->graphics(), &w->graphics());
  v->setDesignSize(768, 1024, FitPolicy::ExactFit);
  d->setView(std::move(v));
  d->runWithScene(Scene::create());
  EXPECT_TRUE(captureScreen(tmp.file("shot.png")));
  SDL_Surface* s = IMG_Load(tmp.file("shot.png").c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, static_cast<int>(frame.width));
  SDL_FreeSurface(s);

  Director::reset();  // the view goes: graphics and screenshots with it
  EXPECT_EQ(Director::getInstance()->graphics(), nullptr);
  sdltest::LogCapture log;
  EXPECT_FALSE(captureScreen(tmp.file("again.png")));
  View::setFactory({});
}

// Restores environment variables at the end of a test.
class EnvGuard {
 public:
  explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
    for (const auto& n : names_) {
      const char* v = std::getenv(n.c_str());
      saved_.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~EnvGuard() {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (saved_[i])
        setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
      else
        unsetenv(names_[i].c_str());
    }
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> saved_;
};

TEST(WindowFactory, NoDisplayGivesAOneLineHint) {
  EnvGuard env({"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // Asking for X11 with no X server; and asking for nothing, where SDL would fall back to a driver
  // that shows nothing.
  for (const char* driver : {"x11", ""}) {
    SCOPED_TRACE(driver);
    if (*driver)
      setenv("SDL_VIDEODRIVER", driver, 1);
    else
      unsetenv("SDL_VIDEODRIVER");
    std::string error;
    auto v = SdlWindowView::open({}, &error);
    EXPECT_EQ(v, nullptr);
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
    EXPECT_NE(error.find("xvfb-run"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));  // nothing left half started

    installSdlViewFactory({});
    EXPECT_EQ(View::create("Marble Sort"), nullptr);
    EXPECT_NE(sdlViewError().find("--headless"), std::string::npos);
    View::setFactory({});
  }
}

}  // namespace
