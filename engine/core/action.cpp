/*
 * Changes a node over time, alone or in combinations. start() captures the node's present values,
 * so it has to come before step(), which advances the clock and has apply() set the value for a
 * progress t. step() returns the part of dt that was not needed, and Sequence and Repeat feed this
 * remainder to the next part or round so that no time is lost at the joins. The combining actions
 * own their parts and drive them through the same calls.
 */
#include "engine/core/action.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/core/scheduler.h"

namespace eng {

// ---- IntervalAction ------------------------------------------------------------------------------

void IntervalAction::start(Node* target) {
  Action::start(target);
  elapsed_ = 0;
}

double IntervalAction::step(double dt) {
  if (done_) return dt;
  elapsed_ += dt;
  // With a duration of 1.0, 0.9 elapsed and a dt of 0.25, the action ends and hands back 0.15. The
  // tolerance can end it slightly early, when the difference is negative and max() makes it 0. A
  // zero duration also ends here, before the division below.
  if (elapsed_ + Scheduler::kEpsilon >= duration_) {
    apply(1.f);  // land exactly on the target value
    done_ = true;
    return std::max(0.0, elapsed_ - duration_);
  }
  apply(static_cast<float>(elapsed_ / duration_));
  return 0;
}

void MoveTo::start(Node* t) {
  IntervalAction::start(t);
  from_ = t->getPosition();
}
// At t == 1 the target itself is used, because from + (to - from) can miss it by a rounding error.
void MoveTo::apply(float t) { target_->setPosition(t == 1.f ? to_ : from_ + (to_ - from_) * t); }

void MoveBy::start(Node* t) {
  IntervalAction::start(t);
  from_ = t->getPosition();
}
// The offset is added to the starting position, not the present one, so rounding does not build
// up; a position set by other code meanwhile is overwritten at the next step.
void MoveBy::apply(float t) { target_->setPosition(from_ + by_ * t); }

void ScaleTo::start(Node* t) {
  IntervalAction::start(t);
  fromX_ = t->getScaleX();
  fromY_ = t->getScaleY();
}
void ScaleTo::apply(float t) {
  if (t == 1.f) {  // the last step lands exactly; eased overshoots (t > 1) interpolate
    target_->setScale(toX_, toY_);
    return;
  }
  target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t);
}

void FadeTo::start(Node* t) {
  IntervalAction::start(t);
  from_ = t->getOpacity();
}
void FadeTo::apply(float t) {
  // The arithmetic is in float so that a falling fade does not wrap: 255 to 0 at t = 0.5 gives
  // 127.5, rounded to 128. Eased progress can leave the range, as 0 to 255 at t = 1.1 gives 280.5,
  // which the clamp holds at 255.
  const float v = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
  target_->setOpacity(t == 1.f ? to_ : static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 255.f))));
}

void JumpBy::start(Node* t) {
  IntervalAction::start(t);
  from_ = t->getPosition();
}
void JumpBy::apply(float t) {
  if (t == 1.f) {  // the last step lands exactly; eased overshoots (t > 1) interpolate
    target_->setPosition(from_ + by_);
    return;
  }
  // frac is the progress within the current jump, and 4 * frac * (1 - frac) is a parabola peaking
  // at 1. With 2 jumps of height 40, t = 0.25 gives frac 0.5, so the node is 40 up plus a quarter
  // of by_.y.
  const float frac = std::fmod(t * static_cast<float>(jumps_), 1.f);
  const float y = height_ * 4.f * frac * (1.f - frac) + by_.y * t;
  target_->setPosition(from_ + Vec2{by_.x * t, y});
}

void RotateTo::start(Node* t) {
  IntervalAction::start(t);
  from_ = t->getRotation();
}
// Angles are interpolated as plain numbers, without seeking the shorter way: 350 to 10 turns back
// through 180.
void RotateTo::apply(float t) { target_->setRotation(t == 1.f ? to_ : from_ + (to_ - from_) * t); }

void RotateBy::start(Node* t) {
  IntervalAction::start(t);
  from_ = t->getRotation();
}
void RotateBy::apply(float t) { target_->setRotation(from_ + by_ * t); }

// ---- CallFunc --------------------------------------------------------------------------------------

double CallFunc::step(double dt) {
  if (done_) return dt;
  // This is set before the call, so a step() reached from inside the callback does not run it
  // again. All of dt is returned, as the call takes no time.
  done_ = true;
  if (f_) f_();
  return dt;
}

// ---- Sequence --------------------------------------------------------------------------------------

Sequence::Sequence(std::vector<std::unique_ptr<Action>> parts) : parts_(std::move(parts)) {}

Sequence* Sequence::create(std::initializer_list<Action*> parts) {
  std::vector<std::unique_ptr<Action>> v;
  // Each raw pointer passes into the sequence's ownership, so the caller must not delete or reuse
  // it.
  for (Action* a : parts) v.emplace_back(a);
  return new Sequence(std::move(v));
}

double Sequence::duration() const {
  double d = 0;
  for (auto& p : parts_) d += p->duration();
  return d;
}

void Sequence::start(Node* target) {
  Action::start(target);
  current_ = 0;
  currentStarted_ = false;
}

// With parts of 0.3 and 0.5 and a dt of 0.4, the first part returns 0.1 and the second starts and
// advances by 0.1 in the same call. An empty sequence ends at once and returns dt whole.
double Sequence::step(double dt) {
  if (done_) return dt;
  double left = dt;
  while (current_ < parts_.size()) {
    Action& part = *parts_[current_];
    // A part is started only when its turn comes, so a MoveTo reads the position its predecessors
    // left behind.
    if (!currentStarted_) {
      part.start(target_);
      currentStarted_ = true;
    }
    left = part.step(left);
    if (!part.isDone()) return 0;
    ++current_;
    currentStarted_ = false;
    // The part's last step may have removed our target from the tree (and so ended us).
    if (done_) return left;
  }
  done_ = true;
  return left;
}

std::unique_ptr<Action> Sequence::clone() const {
  std::vector<std::unique_ptr<Action>> v;
  for (auto& p : parts_) v.push_back(p->clone());
  return std::make_unique<Sequence>(std::move(v));
}

// ---- Spawn -----------------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<Action*> parts) {
  std::vector<std::unique_ptr<Action>> v;
  for (Action* a : parts) v.emplace_back(a);
  return new Spawn(std::move(v));
}

double Spawn::duration() const {
  double d = 0;
  for (auto& p : parts_) d = std::max(d, p->duration());
  return d;
}

void Spawn::start(Node* target) {
  Action::start(target);
  for (auto& p : parts_) p->start(target);
}

double Spawn::step(double dt) {
  if (done_) return dt;
  bool all = true;
  double left = dt;
  for (auto& p : parts_) {
    if (p->isDone()) continue;
    // The smallest remainder belongs to the part that finished last: 0.2 and 0.3 left over give
    // 0.2. Parts finished in earlier frames are skipped above and do not count, and with no parts
    // at all dt comes back whole.
    left = std::min(left, p->step(dt));
    all = all && p->isDone();
  }
  if (!all) return 0;
  done_ = true;
  return left;
}

std::unique_ptr<Action> Spawn::clone() const {
  std::vector<std::unique_ptr<Action>> v;
  for (auto& p : parts_) v.push_back(p->clone());
  return std::make_unique<Spawn>(std::move(v));
}

// ---- Repeat ----------------------------------------------------------------------------------------

void Repeat::start(Node* target) {
  Action::start(target);
  count_ = 0;
  if (times_ > 0) inner_->start(target);
}

double Repeat::step(double dt) {
  if (done_) return dt;
  if (times_ == 0) {
    done_ = true;
    return dt;
  }
  double left = dt;
  // A zero-length inner action runs once per frame rather than spinning through billions of rounds.
  const bool instant = inner_->duration() <= 0;
  // An inner action of 0.2 repeated 3 times with a dt of 0.5 leaves 0.3, then 0.1, and the third
  // round starts on that 0.1 within the same call.
  for (;;) {
    left = inner_->step(left);
    if (done_) return left;  // stopped from inside the inner action's last step
    if (!inner_->isDone()) return 0;
    if (++count_ >= times_) {
      done_ = true;
      return left;
    }
    inner_->start(target_);
    // The next round is already started here, so the following step() continues with it. For an
    // instant action the remaining time is discarded.
    if (instant || left <= 0) return 0;
  }
}

// ---- EaseBackOut -----------------------------------------------------------------------------------

float EaseBackOut::ease(float t) {
  // The curve runs from 0 to 1 but passes its end on the way: t = 0.5 already gives about 1.088,
  // so the inner action receives values above 1.
  constexpr float kOvershoot = 1.70158f;
  t -= 1.f;
  return t * t * ((kOvershoot + 1.f) * t + kOvershoot) + 1.f;
}

void EaseBackOut::start(Node* t) {
  IntervalAction::start(t);
  // The inner action is started to capture its values but never stepped; its progress comes only
  // from apply(), on this action's clock.
  inner_->start(t);
}

// The end is passed as exactly 1, which the inner actions compare against to land on their target.
void EaseBackOut::apply(float t) { inner_->apply(t >= 1.f ? 1.f : ease(t)); }

std::unique_ptr<Action> EaseBackOut::clone() const {
  auto c = inner_->clone();
  // clone() returns the base type, so the cast relies on the inner action's clone being an
  // IntervalAction as well; release() hands over ownership without a second owner.
  return std::make_unique<EaseBackOut>(std::unique_ptr<IntervalAction>(static_cast<IntervalAction*>(c.release())));
}

}  // namespace eng
