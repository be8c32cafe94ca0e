/*
 * Shared behaviour for screens and popups: input, focus keys, popups, scene changes and sprite
 * placement. The touch handlers store each location in touchPoint, which hits() later compares
 * with a control's box. Keys take two paths: onKeyReleased passes the back key to onBackKey, while
 * the listener added by finishInit offers keys to the focus and then to onScreenKey. finishInit
 * comes last in a screen's initialisation, because it locks input application-wide and leaves a
 * timer to unlock it.
 */
#include "shell/screen_layer.h"

#include <memory>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/keys.h"
#include "engine/core/transition.h"
#include "engine/nodes/sprite.h"
#include "engine/services/audio_engine.h"
#include "engine/services/services.h"
#include "shell/design_scale.h"

void ScreenLayer::onKeyReleased(int keyCode, eng::Event*) {
  if (keyCode != eng::kKeyBack) return;
  onBackKey();
}

void ScreenLayer::recordTouch(eng::Touch* touch, const eng::Node* space) {
  // Each step converts the result of the one before, so the order matters.
  touchPoint = touch->getLocationInView();
  touchPoint = eng::Director::getInstance()->viewToDesign(touchPoint);
  touchPoint = space->convertToNodeSpace(touchPoint);
}

bool ScreenLayer::onTouchBegan(eng::Touch* touch, eng::Event*) {
  recordTouch(touch, this);
  return true;
}

void ScreenLayer::onTouchMoved(eng::Touch* touch, eng::Event*) { recordTouch(touch, this); }

void ScreenLayer::onTouchEnded(eng::Touch* touch, eng::Event*) { recordTouch(touch, this); }

void ScreenLayer::KeyBackOn() {
  // The popup check runs when a timer fires, not when it is scheduled, so a popup opened in
  // between still counts.
  if (!hasAnyPopup()) setKeypadEnabled(true);
}

void ScreenLayer::Touch_Enable() {
  // The dispatcher goes on even with a popup up; only the key listener depends on that.
  eng::Director::getInstance()->getEventDispatcher().setEnabled(true);
  KeyBackOn();
}

bool ScreenLayer::hasAnyPopup() const {
  // Only direct children that have both the popup z-order and a ScreenLayer type count, so an
  // ordinary sprite at that height is not a popup.
  for (const eng::Node* c : getChildren())
    if (c->getLocalZOrder() == kPopupZOrder && dynamic_cast<const ScreenLayer*>(c)) return true;
  return false;
}

void ScreenLayer::closePopups() {
  // Collected first: removing a child changes the list being read.
  std::vector<eng::Node*> popups;
  for (eng::Node* c : getChildren())
    if (c->getLocalZOrder() == kPopupZOrder && dynamic_cast<ScreenLayer*>(c)) popups.push_back(c);
  for (eng::Node* p : popups) p->removeFromParent();
}

void ScreenLayer::Touch_Disable() {
  eng::Director::getInstance()->getEventDispatcher().setEnabled(false);
  setKeypadEnabled(false);
}

void ScreenLayer::Tap_Sound() { eng::services().audio().playEffect(kTapSound, false, 1.0f, 0.0f, 1.0f); }

void ScreenLayer::scheduleTouchEnable(double delay) {
  scheduleOnce([this] { Touch_Enable(); }, delay, "Touch_Enable");
}

void ScreenLayer::finishInit() {
  auto listener = std::make_shared<eng::TouchListener>();
  listener->swallowTouches = false;
  // These lambdas call virtual handlers, so a screen's override runs without a listener of its
  // own.
  listener->onTouchBegan = [this](eng::Touch& t, eng::Event& e) { return onTouchBegan(&t, &e); };
  listener->onTouchMoved = [this](eng::Touch& t, eng::Event& e) { onTouchMoved(&t, &e); };
  listener->onTouchEnded = [this](eng::Touch& t, eng::Event& e) { onTouchEnded(&t, &e); };
  addTouchListener(std::move(listener));
  auto keys = std::make_shared<eng::KeyListener>();
  keys->onKeyReleased = [this](int keyCode) { return onFocusKey(keyCode); };
  addKeyListener(std::move(keys));
  focus_.begin();
  // Touch_Enable already tries this at 1 s; the second try helps when a popup was up then but has
  // gone by 2 s.
  scheduleOnce([this] { KeyBackOn(); }, 2.0, "KeyBackOn");
  eng::Director::getInstance()->getEventDispatcher().setEnabled(false);
  scheduleTouchEnable(1.0);
}

bool ScreenLayer::onFocusKey(int keyCode) {
  if (hasAnyPopup()) return false;
  // onScreenKey is asked only when the focus did not take the key.
  return focus_.handleKey(keyCode) || onScreenKey(keyCode);
}

void ScreenLayer::replaceNowAndKeyOff(Screen screen) {
  replaceNow(screen);
  setKeypadEnabled(false);
}

void ScreenLayer::replaceNow(Screen screen) {
  eng::Director::getInstance()->replaceScene(screen_changes::createScene(screen));
}

void ScreenLayer::runPressAnimation(eng::Node* control, float sx1, float sy1, float sx2, float sy2,
                                    std::function<void()> then) {
  // The second scale pair is what the control is left with, and `then` runs after about 0.2 s.
  control->runAction(eng::Sequence::create({eng::ScaleTo::create(0.1, sx1, sy1), eng::ScaleTo::create(0.1, sx2, sy2),
                                            eng::CallFunc::create(std::move(then))}));
}

void ScreenLayer::fadeTo(Screen screen) {
  eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5, screen_changes::createScene(screen)));
}

bool ScreenLayer::hits(const eng::Node* control, bool mustBeVisible) const {
  if (!control) return false;
  if (mustBeVisible && !control->isVisible()) return false;
  // The box and touchPoint must be in the same coordinate space for this test to mean anything.
  return control->getBoundingBox().containsPoint(touchPoint);
}

eng::Sprite* ScreenLayer::placeSprite(eng::Node* parent, const char* image, eng::Vec2 position, float sx, float sy,
                                      const char* name) {
  eng::Sprite* sprite = eng::Sprite::create(image);
  sprite->setPosition(position);
  sprite->setScale(sx, sy);
  if (name) sprite->setName(name);
  parent->addChild(sprite);
  return sprite;
}

void ScreenLayer::centreOnBannerPlate(eng::Node* caption, const eng::Node* banner) {
  const eng::Vec2 at = banner->getPosition();
  // The rise follows the banner's vertical scale: at 1.5 the caption sits 2 * 1.5 = 3 units above
  // the banner's position.
  caption->setPosition(at.x, at.y + kBannerPlateRise * banner->getScaleY());
}

eng::Sprite* ScreenLayer::addFullWindowSprite(const char* image) {
  const eng::Size win = scale::win();
  return placeSprite(this, image, {win.width / 2, win.height / 2}, scale::h(), scale::v());
}
