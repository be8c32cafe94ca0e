#pragma once
// The scenario harness: boots the real GameApplication on the headless backend with a temporary store and
// a fixed 1/60 s clock, and drives it the way a player would: taps and drags in window pixels, taps on named
// controls, the back key, time passing. It gives access to the running screen and popups and to what the
// game played, vibrated and called.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/headless/headless_platform.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"

class AdService;
class SimAdNetwork;
class PushStandIn;
class GameApplication;

class GameHarness {
 public:
  struct Options {
    eng::Size window{768, 1024};
    std::string storePath;  ///< empty: a fresh temporary store
    std::string assetsDir;  ///< empty: the source tree's assets/
    std::uint64_t seed = 1;
    AdService* ads = nullptr;  ///< test-owned service; null: a simulated network (see simMode)
    int simMode = 2;           ///< 0 off, 1 sim (delays), 2 instant
    bool launch = true;        ///< run the launch at construction
    std::function<void(eng::HeadlessPlatform&)> beforeLaunch;  ///< e.g. pre-seed the store
  };

  explicit GameHarness(Options options);
  GameHarness() : GameHarness(Options{}) {}
  ~GameHarness();

  bool launch();
  eng::HeadlessPlatform& platform() { return *platform_; }
  [[nodiscard]] SimAdNetwork* sim() const { return sim_.get(); }
  /// The push stand-in the game started at launch.
  [[nodiscard]] const PushStandIn& push() const { return *push_; }

  // ---- Time ------------------------------------------------------------------------------------------
  void step() { platform_->step(); }
  void advance(double seconds) { platform_->advance(seconds); }
  [[nodiscard]] double time() const { return platform_->time(); }
  /// Frames until the dispatcher is on again (at most `limit` seconds); returns whether it came back.
  bool waitForInput(double limit = 5.0);
  /// Frames until no scene change is pending and no transition runs (at most `limit` seconds).
  bool waitForScene(double limit = 5.0);

  // ---- Input -----------------------------------------------------------------------------------------
  /// Taps a window pixel; the press and release are delivered on the next frame (which this runs).
  void tap(float x, float y);
  /// Taps the centre of the top-most visible control of that name; false when there is none.
  bool tapControl(const std::string& name);
  void drag(eng::Vec2 fromPx, eng::Vec2 toPx, double seconds) {
    platform_->drag(fromPx, toPx, seconds);
    step();
  }
  /// Releases the back key (code 6) and runs a frame.
  void back();
  /// Releases a key (engine code, keys.h) and runs a frame.
  void key(int keyCode);
  /// Releases a gamepad button (kPadA...) and runs a frame.
  void pad(int button);
  /// The window rectangle (pixels, origin top left: x, y, w, h) of the named control, if visible.
  [[nodiscard]] std::optional<eng::Rect> controlRect(const std::string& name) const;
  [[nodiscard]] eng::Vec2 controlCentre(const std::string& name) const;

  // ---- What is on screen -----------------------------------------------------------------------------
  /// The running scene's only layer (no transition), as T, or null.
  template <class T>
  [[nodiscard]] T* screen() const {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    if (!s || s->isTransition() || s->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(s->getChildren().front());
  }
  /// The popup of class T over the running screen, or null.
  template <class T>
  [[nodiscard]] T* popup() const {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    if (!s || s->isTransition() || s->getChildren().empty()) return nullptr;
    for (eng::Node* c : s->getChildren().front()->getChildren())
      if (auto* p = dynamic_cast<T*>(c)) return p;
    return nullptr;
  }
  /// How many popups of class T are over the running screen.
  template <class T>
  [[nodiscard]] int popupCount() const {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    if (!s || s->isTransition() || s->getChildren().empty()) return 0;
    int n = 0;
    for (eng::Node* c : s->getChildren().front()->getChildren())
      if (dynamic_cast<T*>(c)) ++n;
    return n;
  }
  /// Class name of the running screen, or "transition".
  [[nodiscard]] std::string sceneName() const;
  [[nodiscard]] bool inputEnabled() const;

  // ---- What the game did -----------------------------------------------------------------------------
  /// Names of the recent effects played, in order (the recorder keeps a window of them).
  [[nodiscard]] std::vector<std::string> effects() const;
  /// How many times the effect was played.
  [[nodiscard]] int effectCount(const std::string& name) const;
  void clearEffects();
  [[nodiscard]] std::size_t vibrations() const;
  /// Host methods called, as "method signature".
  [[nodiscard]] std::vector<std::string> hostCalls() const;
  /// How many times the desktop host was asked for its quit prompt.
  [[nodiscard]] int quitPrompts() const { return quitPrompts_; }
  /// Engine log lines.
  [[nodiscard]] const std::vector<std::string>& log() const { return platform_->logLines(); }

 private:
  Options options_;
  std::unique_ptr<eng::HeadlessPlatform> platform_;
  std::unique_ptr<SimAdNetwork> sim_;
  std::unique_ptr<PushStandIn> push_;
  GameApplication* app_ = nullptr;
  int quitPrompts_ = 0;
};
