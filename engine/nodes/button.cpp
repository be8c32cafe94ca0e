/*
 * Turns one finger's touch into highlight changes and callback phases, sharing that touch with an
 * enclosing scroll view. touchBegan sets tracking_, without which the move, end and cancel
 * handlers do nothing. cancelled_ marks a touch the view has taken: later moves go to the view
 * alone and the callback hears no more of it. Handlers settle these flags before calling emit,
 * because the callback may tear the button down.
 */
#include "engine/nodes/button.h"

#include <algorithm>
#include <utility>

#include "engine/nodes/image_draw.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/texture_cache.h"

namespace eng {

Button::Button(const std::string& normal, const std::string& pressed, const std::string& disabled) {
  setAnchorPoint({0.5f, 0.5f});
  loadTextures(normal, pressed, disabled);
  listener_ = std::make_shared<TouchListener>();
  listener_->swallowTouches = true;
  // The handlers capture a plain pointer, so the listener the button owns does not in turn keep
  // the button alive.
  listener_->onTouchBegan = [this](Touch& t, Event&) { return touchBegan(t); };
  listener_->onTouchMoved = [this](Touch& t, Event&) { touchMoved(t); };
  listener_->onTouchEnded = [this](Touch& t, Event&) { touchEnded(t); };
  listener_->onTouchCancelled = [this](Touch& t, Event&) { touchCancelled(t); };
  addTouchListener(listener_);
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
  return createAutoreleased<Button>(normal, pressed, disabled);
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
  loadTextureNormal(normal);
  loadTexturePressed(pressed);
  loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& name) {
  normal_ = TextureCache::getInstance().get(name);
  // hitTest works from this size, so a 100x40 normal image gives a 100x40 touch area even when the
  // pressed image is larger.
  setContentSize({static_cast<float>(normal_->width()), static_cast<float>(normal_->height())});
}

void Button::loadTexturePressed(const std::string& name) {
  pressed_ = TextureCache::getInstance().get(name);
  // The content size stays with the normal image, but drawBounds covers all three, so a new
  // pressed image can still change it.
  drawBoundsChanged();
}

void Button::loadTextureDisabled(const std::string& name) {
  disabled_ = TextureCache::getInstance().get(name);
  drawBoundsChanged();
}

void Button::setEnabled(bool on) {
  enabled_ = on;
  lookChanged();  // it may draw its disabled image
  // tracking_ stays set, so the view still hears the rest of a touch in progress; touchEnded then
  // finds enabled_ false and cannot report Ended.
  if (!on) setHighlighted(false);
}

void Button::setHighlighted(bool on) {
  // touchMoved calls this for every move, so unchanged states stop here.
  if (on == highlighted_) return;
  highlighted_ = on;
  lookChanged();  // it draws its pressed image
}

void Button::setSwallowTouches(bool on) { listener_->swallowTouches = on; }

bool Button::isSwallowTouches() const { return listener_->swallowTouches; }

Texture* Button::displayedImage() const {
  if (!enabled_ && !disabled_->empty()) return disabled_.get();
  if (highlighted_ && !pressed_->empty()) return pressed_.get();
  return normal_.get();
}

ScrollView* Button::enclosingScrollView() const {
  for (Node* p = getParent(); p; p = p->getParent())
    if (auto* v = dynamic_cast<ScrollView*>(p)) return v;
  return nullptr;
}

bool Button::hitTest(Vec2 world) const {
  const Size s = getContentSize();
  const Rect box = nodeToWorldTransform().applyRect({0, 0, s.width, s.height});
  if (box.size.width <= 0 || box.size.height <= 0 || !box.containsPoint(world)) return false;
  // A button scrolled out of its view's window must not catch touches there.
  const ScrollView* v = enclosingScrollView();
  return !v || v->containsWorldPoint(world);
}

void Button::emit(TouchEventType type) {
  if (!callback_) return;
  // The callback may remove this button or its screen, or replace itself.
  RefPtr<Button> keep(this);
  // Calling callback_ directly would destroy the function while it runs if it installs a new one;
  // the copy outlives the call.
  TouchCallback cb = callback_;
  cb(this, type);
}

bool Button::touchBegan(Touch& t) {
  tracking_ = false;
  cancelled_ = false;
  setHighlighted(false);
  if (!enabled_ || !isRunning() || !isVisibleInTree() || !hitTest(t.getLocation())) return false;
  // A touch that lands while its scroll view still glides only stops the glide (the view takes it, as on a
  // phone): only a touch on resting content can press a button.
  if (ScrollView* v = enclosingScrollView(); v && v->isMoving()) return false;
  tracking_ = true;
  setHighlighted(true);
  RefPtr<Button> keep(this);
  // The view is told before the callback runs, since a callback that detaches the button would
  // leave no enclosing view to find.
  if (ScrollView* v = enclosingScrollView()) v->childTouchBegan(t);
  emit(TouchEventType::Began);
  return true;
}

void Button::touchMoved(Touch& t) {
  if (!tracking_) return;
  RefPtr<Button> keep(this);
  ScrollView* v = enclosingScrollView();
  if (cancelled_) {
    if (v) v->childTouchMoved(t);
    return;
  }
  // A true result means the view has just taken the touch. Setting cancelled_ first sends later
  // moves into the branch above, so Canceled is reported once.
  if (v && v->childTouchMoved(t)) {
    cancelled_ = true;
    setHighlighted(false);
    emit(TouchEventType::Canceled);
    return;
  }
  // Tested afresh on each move, so sliding off drops the highlight and sliding back restores it;
  // Moved is reported either way.
  setHighlighted(enabled_ && hitTest(t.getLocation()));
  emit(TouchEventType::Moved);
}

bool Button::stopTracking() {
  tracking_ = false;
  setHighlighted(false);
  return std::exchange(cancelled_, false);
}

void Button::touchEnded(Touch& t) {
  if (!tracking_) return;
  RefPtr<Button> keep(this);
  // Cleared before the view and the callback run: if either removes the button, onExit finds
  // tracking_ false and sends the view no extra cancel.
  const bool wasCancelled = stopTracking();
  bool takenOver = false;
  if (ScrollView* v = enclosingScrollView()) takenOver = v->childTouchEnded(t);
  if (wasCancelled) return;
  const bool on = !takenOver && enabled_ && hitTest(t.getLocation());
  emit(on ? TouchEventType::Ended : TouchEventType::Canceled);
}

void Button::touchCancelled(Touch& t) {
  if (!tracking_) return;
  RefPtr<Button> keep(this);
  const bool wasCancelled = stopTracking();
  if (ScrollView* v = enclosingScrollView()) v->childTouchCancelled(t);
  if (!wasCancelled) emit(TouchEventType::Canceled);
}

void Button::onExit() {
  // A button leaving mid-touch forgets it quietly (no callback runs while the tree is being taken down),
  // but lets its scroll view know, or the view would wait for an end that never comes.
  if (tracking_) {
    // No real touch is at hand here, so the view gets a placeholder and must not depend on its
    // contents.
    Touch t(0, {});
    if (ScrollView* v = enclosingScrollView()) v->childTouchCancelled(t);
  }
  tracking_ = false;
  cancelled_ = false;
  setHighlighted(false);
  Node::onExit();
}

// Width and height are maximised separately: images of 100x40 and 90x60 give 100x60, so the bounds
// hold whichever state shows.
Rect Button::drawBounds() const {
  int w = 0, h = 0;
  for (const Texture* t : {normal_.get(), pressed_.get(), disabled_.get()}) {
    w = std::max(w, t->width());
    h = std::max(h, t->height());
  }
  return {0, 0, static_cast<float>(w), static_cast<float>(h)};
}

void Button::draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) {
  const Texture* t = displayedImage();
  drawImage(r, *t, toWorld, {static_cast<float>(t->width()), static_cast<float>(t->height())}, getColor(), opacity);
}

}  // namespace eng
