#include "engine/nodes/scroll_view.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/director.h"
#include "engine/core/renderer.h"

namespace eng {
namespace {

// Feel of the scrolling, tuned by hand on the level grid.
constexpr float kFriction = 2.5f;          // 1/s: a fling's speed decays as exp(-kFriction t)
constexpr float kStopSpeed = 10.f;         // design units/s under which a fling stops
constexpr float kMaxSpeed = 6000.f;        // design units/s, cap on a fling
constexpr float kStiffness = 250.f;        // 1/s²: spring pulling overscrolled content back
constexpr float kDamping = 31.6f;          // 1/s: about critical for kStiffness, so it settles without wobble
constexpr float kDragResistance = 0.5f;    // share of the finger's travel applied past an end
constexpr float kOverscrollShare = 0.25f;  // of the view height: the furthest the content goes past an end
constexpr double kVelocityWindow = 0.1;    // s of recent moves that make the release speed
constexpr float kSnap = 0.5f;              // design units from an end at which the spring snaps home
constexpr float kGlideRate = 18.f;         // 1/s: a wheel glide closes this share of its gap per second, eased
constexpr float kWheelOvershoot = 0.25f;   // of a wheel step: how far a glide may run past an end before the spring
constexpr float kBarWidth = 4.f;
constexpr float kBarMargin = 3.f;
constexpr float kBarMinLength = 16.f;

// Draws the scroll bar above the content; its space is the view's own.
class ScrollBar : public Node {
 public:
  [[nodiscard]] std::string className() const override { return "ScrollBar"; }
  void draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) override {
    auto* view = dynamic_cast<ScrollView*>(getParent());
    if (!view || !view->isScrollable() || opacity == 0) return;
    const Size vs = view->getContentSize();
    const float contentH = view->getInnerContainerSize().height;
    const float range = contentH - vs.height;
    const float track = vs.height - 2 * kBarMargin;
    if (track <= 0) return;
    const float len = std::clamp(track * vs.height / contentH, std::min(kBarMinLength, track), track);
    // 0 at the top of the content, 1 at the bottom; overscroll squeezes nothing, it just pins the bar.
    const float f = std::clamp((view->getInnerContainerPosition().y + range) / range, 0.f, 1.f);
    const float top = vs.height - kBarMargin - f * (track - len);
    Affine at = toWorld;
    const float x = vs.width - kBarMargin - kBarWidth, y = top - len;
    at.tx = toWorld.a * x + toWorld.c * y + toWorld.tx;
    at.ty = toWorld.b * x + toWorld.d * y + toWorld.ty;
    r.fillRect(at, {kBarWidth, len}, {128, 128, 128, opacity});
  }
};

}  // namespace

ScrollView::ScrollView() {
  inner_ = Node::create();
  Node::addChild(inner_, 0);
  auto* bar = createAutoreleased<ScrollBar>();
  bar->setOpacity(barOpacity_);
  Node::addChild(bar, INT_MAX);
  bar_ = bar;

  listener_ = std::make_shared<TouchListener>();
  listener_->swallowTouches = true;
  listener_->onTouchBegan = [this](Touch& t, Event&) {
    if (!touchEnabled_ || !isRunning() || !isVisibleInTree() || !containsWorldPoint(t.getLocation())) return false;
    // A widget inside that claims without swallowing has already started this touch here.
    if (tracking_ && childBeganFrame_ == Director::getInstance()->frames() &&
        childBeganAt_ == t.getStartLocationInView())
      return false;
    beginTracking();
    return true;
  };
  listener_->onTouchMoved = [this](Touch& t, Event&) { trackMove(t); };
  listener_->onTouchEnded = [this](Touch& t, Event&) { endTracking(t, false); };
  listener_->onTouchCancelled = [this](Touch& t, Event&) { endTracking(t, true); };
  addTouchListener(listener_);

  wheel_ = std::make_shared<WheelListener>();
  wheel_->onWheel = [this](const Wheel& w) {
    if (!takesWheelAt(w.getLocation())) return false;
    // Away from the user shows what is above: the content moves down.
    glideBy(-w.notches * wheelStep_);
    return true;
  };
  addWheelListener(wheel_);
}

ScrollView* ScrollView::create() { return createAutoreleased<ScrollView>(); }

// ---- Configuration ---------------------------------------------------------------------------------

void ScrollView::setDirection(Direction d) {
  direction_ = d;
  if (!isScrollable()) placeAtTop();
}

void ScrollView::setTouchEnabled(bool on) {
  touchEnabled_ = on;
  if (!on && tracking_) {
    tracking_ = false;
    dragging_ = false;
    settle();
  }
}

void ScrollView::setScrollBarEnabled(bool on) {
  barEnabled_ = on;
  layoutBar();
}

void ScrollView::setScrollBarOpacity(std::uint8_t o) {
  barOpacity_ = o;
  layoutBar();
}

void ScrollView::layoutBar() {
  bar_->setVisible(barEnabled_ && barOpacity_ > 0);
  bar_->setOpacity(barOpacity_);
}

void ScrollView::setContentSize(Size s) {
  Node::setContentSize(s);
  setInnerContainerSize(requestedInner_);
}

void ScrollView::setInnerContainerSize(Size s) {
  requestedInner_ = s;
  const Size view = getContentSize();
  inner_->setContentSize({std::max(s.width, view.width), std::max(s.height, view.height)});
  stopMotion();
  placeAtTop();
}

Size ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

Vec2 ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

Rect ScrollView::clipRect() const { return {0, 0, getContentSize().width, getContentSize().height}; }

// ---- Content ---------------------------------------------------------------------------------------

void ScrollView::addChild(Node* child, int localZ, int tag) { inner_->addChild(child, localZ, tag); }
void ScrollView::removeChild(Node* child) { inner_->removeChild(child); }
void ScrollView::removeAllChildren() { inner_->removeAllChildren(); }
Node* ScrollView::getChildByTag(int tag) const { return inner_->getChildByTag(tag); }
Node* ScrollView::getChildByName(const std::string& name) const { return inner_->getChildByName(name); }

// ---- Geometry --------------------------------------------------------------------------------------

float ScrollView::minY() const {
  // The content's top edge on the view's top edge.
  return getContentSize().height - inner_->getContentSize().height;
}

float ScrollView::maxOverscroll() const { return getContentSize().height * kOverscrollShare; }

bool ScrollView::isScrollable() const {
  return direction_ == Direction::Vertical && inner_->getContentSize().height > getContentSize().height;
}

void ScrollView::setY(float y) { inner_->setPosition(0, y); }

void ScrollView::placeAtTop() { setY(minY()); }

void ScrollView::jumpToTop() {
  stopMotion();
  setY(minY());
}

void ScrollView::jumpToBottom() {
  stopMotion();
  setY(isScrollable() ? maxY() : minY());
}

void ScrollView::scrollBy(float dy) {
  if (!isScrollable()) return;
  stopMotion();
  setY(std::clamp(inner_->getPosition().y + dy, minY(), maxY()));
}

bool ScrollView::containsWorldPoint(Vec2 world) const {
  return nodeToWorldTransform().applyRect(clipRect()).containsPoint(world);
}

bool ScrollView::takesWheelAt(Vec2 world) const {
  return isRunning() && touchEnabled_ && isScrollable() && isVisibleInTree() && containsWorldPoint(world);
}

ScrollView* ScrollView::scrollViewAt(Node* root, Vec2 world) {
  if (!root) return nullptr;
  ScrollView* found = nullptr;
  // Draw order: the last match is the top-most.
  root->visitInDrawOrder([&](Node* n) {
    if (auto* v = dynamic_cast<ScrollView*>(n); v && v->takesWheelAt(world)) found = v;
  });
  return found;
}

// ---- Touch -----------------------------------------------------------------------------------------

void ScrollView::beginTracking() {
  // A finger on moving content catches it where it is.
  stopMotion();
  tracking_ = true;
  dragging_ = false;
  samples_.clear();
}

void ScrollView::dragBy(float dy) {
  const float y = inner_->getPosition().y;
  const float lo = minY(), hi = maxY();
  if (!bounce_) {
    setY(std::clamp(y + dy, lo, hi));
    return;
  }
  // Past an end the content follows the finger at half speed, and no further than the overscroll limit.
  if ((y < lo && dy < 0) || (y > hi && dy > 0)) dy *= kDragResistance;
  setY(std::clamp(y + dy, lo - maxOverscroll(), hi + maxOverscroll()));
}

bool ScrollView::trackMove(Touch& t) {
  if (!tracking_) return false;
  if (!dragging_) {
    if (!isScrollable()) return false;
    const Vec2 travelled = t.getLocationInView() - t.getStartLocationInView();
    if (travelled.length() <= kTakeOverDistance) return false;
    dragging_ = true;
  }
  const float dy = t.getDelta().y;
  dragBy(dy);
  const double now = Director::getInstance()->time();
  samples_.push_back({now, dy});
  std::erase_if(samples_, [&](const Sample& s) { return s.time < now - kVelocityWindow - 1e-9; });
  return true;
}

bool ScrollView::endTracking(Touch& t, bool cancelled) {
  if (!tracking_) return false;
  if (!cancelled) trackMove(t);  // the release may carry the last stretch of the drag
  const bool tookOver = dragging_;
  tracking_ = false;
  dragging_ = false;
  velocity_ = 0;
  if (tookOver && !cancelled && !samples_.empty()) {
    Director* d = Director::getInstance();
    const double now = d->time();
    float sum = 0;
    double oldest = now;
    for (const Sample& s : samples_)
      if (s.time >= now - kVelocityWindow - 1e-9) {
        sum += s.dy;
        oldest = std::min(oldest, s.time);
      }
    // Moves delivered in one frame share its time; each covers about one frame of finger travel.
    const double span = now - oldest + d->getAnimationInterval();
    velocity_ = std::clamp(static_cast<float>(sum / span), -kMaxSpeed, kMaxSpeed);
  }
  samples_.clear();
  settle();
  return tookOver;
}

void ScrollView::childTouchBegan(Touch& t) {
  if (!touchEnabled_) return;
  beginTracking();
  childBeganFrame_ = Director::getInstance()->frames();
  childBeganAt_ = t.getStartLocationInView();
}

bool ScrollView::childTouchMoved(Touch& t) { return trackMove(t); }

bool ScrollView::childTouchEnded(Touch& t) { return endTracking(t, false); }

void ScrollView::childTouchCancelled(Touch& t) { endTracking(t, true); }

// ---- Motion ----------------------------------------------------------------------------------------

void ScrollView::stopMotion() {
  velocity_ = 0;
  gliding_ = false;
  if (moving_) {
    moving_ = false;
    unscheduleUpdate();
  }
}

void ScrollView::settle() {
  const float y = inner_->getPosition().y;
  const bool outside = y < minY() || y > maxY();
  if (!outside && std::fabs(velocity_) < kStopSpeed) {
    stopMotion();
    return;
  }
  if (!moving_) {
    moving_ = true;
    scheduleUpdate();
  }
}

void ScrollView::glideBy(float dy) {
  if (!isScrollable()) return;
  const float from = gliding_ ? glideTo_ : inner_->getPosition().y;
  const float past = bounce_ ? std::min(kWheelOvershoot * std::fabs(wheelStep_), maxOverscroll()) : 0.f;
  stopMotion();
  glideTo_ = std::clamp(from + dy, minY() - past, maxY() + past);
  gliding_ = true;
  moving_ = true;
  scheduleUpdate();
}

void ScrollView::glide(float dt) {
  float y = inner_->getPosition().y;
  y += (glideTo_ - y) * (1.f - std::exp(-kGlideRate * dt));
  if (std::fabs(glideTo_ - y) >= kSnap) {
    setY(y);
    return;
  }
  // There: an overshoot past an end springs back like a fling's would.
  setY(glideTo_);
  gliding_ = false;
  moving_ = false;
  unscheduleUpdate();
  settle();
}

void ScrollView::update(float dt) {
  if (!moving_ || tracking_) return;
  if (gliding_) {
    glide(dt);
    return;
  }
  float y = inner_->getPosition().y;
  const float lo = minY(), hi = maxY();
  if (y >= lo && y <= hi) {
    velocity_ *= std::exp(-kFriction * dt);
    y += velocity_ * dt;
    if (y < lo || y > hi) {
      const float end = y < lo ? lo : hi;
      if (!bounce_) {
        setY(end);
        stopMotion();
        return;
      }
      // Past an end the spring takes over from the next step.
      y = std::clamp(y, lo - maxOverscroll(), hi + maxOverscroll());
    } else if (std::fabs(velocity_) < kStopSpeed) {
      setY(y);
      stopMotion();
      return;
    }
    setY(y);
    return;
  }
  // Overscrolled: a damped spring pulls the content back to the end it passed.
  const float end = y < lo ? lo : hi;
  const float before = y - end;
  velocity_ += (-kStiffness * before - kDamping * velocity_) * dt;
  y += velocity_ * dt;
  const float after = y - end;
  if ((before > 0) != (after > 0) || after == 0.f || (std::fabs(after) < kSnap && std::fabs(velocity_) < kStopSpeed)) {
    setY(end);
    stopMotion();
    return;
  }
  const float limit = maxOverscroll();
  if (std::fabs(after) > limit) {
    y = end + (after > 0 ? limit : -limit);
    velocity_ = 0;
  }
  setY(y);
}

void ScrollView::onExit() {
  tracking_ = false;
  dragging_ = false;
  stopMotion();
  setY(std::clamp(inner_->getPosition().y, minY(), maxY()));
  Node::onExit();
}

}  // namespace eng
