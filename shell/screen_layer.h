#pragma once
// The pattern every screen and popup follows: a scene factory, a touch point recorded by the three touch
// handlers, a back-key handler for key code 6, the one-second input lock at the end of initialisation, and
// the shared operations KeyBackOn, Touch_Enable, Touch_Disable and Tap_Sound, and the keyboard and gamepad
// focus (screen_focus.h): a screen names its controls and where the focus starts, and the pattern does the
// rest. Screens derive from ScreenLayer and say only what is particular to them. Nodes belong to the
// engine's tree; the members that point at them are non-owning.
#include <functional>
#include <string>

#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/touch.h"
#include "shell/screen_changes.h"
#include "shell/screen_focus.h"

namespace eng {
class Sprite;
}

class ScreenLayer : public eng::Layer {
 public:
  /// The location of the latest touch event in the layer's own space; (0, 0) at construction.
  eng::Vec2 touchPoint{0.f, 0.f};

  ScreenLayer() = default;
  ~ScreenLayer() override = default;

  /// Builds the screen's nodes; must end with finishInit(). Returns success.
  virtual bool init() = 0;
  /// Key releases: only the back key (code 6) reaches onBackKey.
  void onKeyReleased(int keyCode, eng::Event* event) override;

  /// Records the touch and claims it.
  virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
  /// Records the touch.
  virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
  /// Records the touch; full screens then hit-test their controls.
  virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);

  /// Switches this layer's key listener on; while a popup is over this layer it stays as it is, so a
  /// timer from this layer's own start can't give it the back key under the popup.
  void KeyBackOn();
  /// Switches the application-wide dispatcher on, then this layer's key listener (as KeyBackOn does).
  void Touch_Enable();
  /// Switches the application-wide dispatcher off, then this layer's key listener.
  void Touch_Disable();
  /// Plays "tap button.mp3" once (loop off, pitch 1, pan 0, gain 1).
  void Tap_Sound();

  /// Schedules Touch_Enable once after `delay` seconds (restarting a pending one).
  void scheduleTouchEnable(double delay);

  /// The scene factory: a new scene holding one new, initialised T (empty when init fails).
  template <class T>
  static eng::Scene* createSceneFor() {
    eng::Scene* scene = eng::Scene::create();
    T* layer = new T();
    if (layer->init()) {
      layer->autorelease();
      scene->addChild(layer, 0);
    } else {
      delete layer;
    }
    return scene;
  }

  /// The popup create step: a new, initialised T added to this layer at local z-order 1000000. Never two
  /// popups at once: one still up over this layer is closed first.
  template <class T>
  T* addPopup() {
    closePopups();
    T* popup = new T();
    if (!popup->init()) {
      delete popup;
      return nullptr;
    }
    popup->autorelease();
    addChild(popup, kPopupZOrder);
    return popup;
  }

  /// A sprite of `image` at `position` scaled (sx, sy), added to `parent` at local z-order 0; named for
  /// automation when `name` is given.
  static eng::Sprite* placeSprite(eng::Node* parent, const char* image, eng::Vec2 position, float sx, float sy,
                                  const char* name = nullptr);

  /// Puts a header caption on the plate of its banner ("PA_BackPanel.png"), centred: the label's line box
  /// centre (which is the centre of capitals and digits in our font) on the plate's centre, which lies
  /// kBannerPlateRise image pixels above the image's centre.
  static void centreOnBannerPlate(eng::Node* caption, const eng::Node* banner);
  static constexpr float kBannerPlateRise = 2.f;

  /// True while any popup is over this layer.
  [[nodiscard]] bool hasAnyPopup() const;
  /// Removes every popup over this layer.
  void closePopups();

  /// True while a popup of class T is over this layer.
  template <class T>
  [[nodiscard]] bool hasPopup() const {
    for (const eng::Node* c : getChildren())
      if (dynamic_cast<const T*>(c)) return true;
    return false;
  }

  /// The control the keys would press while its focus ring shows (the top-most screen only), else null.
  [[nodiscard]] eng::Node* focusShown() const { return focus_.shown(); }

  static constexpr int kPopupZOrder = 1000000;
  static constexpr const char* kTapSound = "tap button.mp3";

 protected:
  /// What the back key does; by default only this layer's key listener goes off.
  virtual void onBackKey() { setKeypadEnabled(false); }
  /// A key of this screen's own beyond the focus keys (a hint); true when it took the key.
  virtual bool onScreenKey(int keyCode) {
    (void)keyCode;
    return false;
  }
  /// The controls the keys reach, and where the focus starts; set up by init() before finishInit().
  ScreenFocus& focus() { return focus_; }
  /// Back-key helper: replace the running scene at once with a new `screen`, then switch the key listener off.
  void replaceNowAndKeyOff(Screen screen);
  /// The end of every initialisation: listener, KeyBackOn after 2 s, dispatcher off, Touch_Enable after 1 s.
  void finishInit();
  /// Stores the touch location: in view, then drawing coordinates, then `space`'s node space.
  void recordTouch(eng::Touch* touch, const eng::Node* space);
  /// The press animation: two 0.1 s scale steps, then `then` as the last step of the same sequence.
  static void runPressAnimation(eng::Node* control, float sx1, float sy1, float sx2, float sy2,
                                std::function<void()> then);
  /// A full-window image (backgrounds, covers): at the window centre, scaled (h, v), added to this layer.
  eng::Sprite* addFullWindowSprite(const char* image);
  /// Fade of 0.5 s through black to a new `screen`.
  static void fadeTo(Screen screen);
  /// Replaces the running scene at once with a new `screen`.
  static void replaceNow(Screen screen);
  /// A control reacts when its current bounding box holds the touch point (and, where asked, it is visible).
  [[nodiscard]] bool hits(const eng::Node* control, bool mustBeVisible) const;

 private:
  /// Keys for the focus and the screen's own; nothing while a popup is over this screen (its own listener,
  /// drawn above, is asked first).
  bool onFocusKey(int keyCode);

  ScreenFocus focus_{*this};
};
