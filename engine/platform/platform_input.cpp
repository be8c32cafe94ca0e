/*
 * Turns window-pixel input into events queued on the director's dispatcher. Input goes to the
 * observer first, then touches and keys are offered to the overlay hooks, and what these leave is
 * queued. Two flags set when a touch begins, off screen and overlay-owned, decide where its later
 * phases go. Lifecycle changes skip the queue and call the application at once.
 */
#include "engine/platform/platform_input.h"

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/keys.h"
#include "engine/core/view.h"

namespace eng {

Vec2 PlatformInput::toView(Vec2 windowPx) const { return view_ ? view_->windowToView(windowPx) : windowPx; }

Vec2 PlatformInput::toDesign(Vec2 inView) const {
  // With no view there is no height to measure from, so only y's sign flips: (10, 30) becomes (10,
  // -30).
  return view_ ? view_->viewToDesign(inView) : Vec2{inView.x, 0.f - inView.y};
}

void PlatformInput::touch(TouchPhase phase, Vec2 windowPx) {
  InputEvent e;
  e.kind = InputEvent::Kind::Touch;
  e.phase = phase;
  e.windowPx = windowPx;
  notify(e);
  Director* d = Director::getInstance();
  // Precedes the off-screen and overlay checks, so a began that the game never receives is noted
  // too.
  if (phase == TouchPhase::Began) d->getEventDispatcher().notePointerTouch();
  // A touch that begins beside the screen (on the background around a phone-shaped screen) goes nowhere,
  // nor does the rest of it.
  if (phase == TouchPhase::Began) offScreenTouch_ = view_ && !view_->isOnScreen(windowPx);
  if (offScreenTouch_) return;
  const Vec2 inView = toView(windowPx);
  if (phase == TouchPhase::Began)
    overlayOwnsTouch_ = overlayTouch && overlayTouch(phase, toDesign(inView));
  else if (overlayOwnsTouch_ && overlayTouch)
    overlayTouch(phase, toDesign(inView));
  if (overlayOwnsTouch_) return;
  // The dispatcher's switch is read when the queue is delivered, so input is queued regardless here.
  d->getEventDispatcher().queueTouch(phase, inView);
}

void PlatformInput::keyRelease(int keyCode) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.keyCode = keyCode;
  notify(e);
  deliverKey(keyCode);
}

void PlatformInput::padButton(int button) {
  // Rejected buttons stop before the observer, so they are not reported either.
  if (!isPadButton(button)) return;
  InputEvent e;
  e.kind = InputEvent::Kind::Pad;
  e.keyCode = button;
  notify(e);
  deliverKey(keyForPadButton(button));
}

void PlatformInput::deliverKey(int keyCode) {
  if (overlayKey && overlayKey(keyCode)) return;
  Director::getInstance()->getEventDispatcher().queueKeyReleased(keyCode);
}

void PlatformInput::wheel(Vec2 windowPx, float notches) {
  InputEvent e;
  e.kind = InputEvent::Kind::Wheel;
  e.windowPx = windowPx;
  e.notches = notches;
  notify(e);
  // The wheel has no overlay hook and no on-screen test.
  Director::getInstance()->getEventDispatcher().queueWheel(toView(windowPx), notches);
}

void PlatformInput::enterBackground() {
  InputEvent e;
  e.kind = InputEvent::Kind::Background;
  notify(e);
  if (app_) app_->didEnterBackground();
  onEnteredBackground();
}

void PlatformInput::enterForeground() {
  InputEvent e;
  e.kind = InputEvent::Kind::Foreground;
  notify(e);
  onEnteringForeground();
  if (app_) app_->willEnterForeground();
}

}  // namespace eng
