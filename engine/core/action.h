#pragma once
// Actions: timed changes of a node's properties. Each ends exactly on its target value; a zero-length
// action completes on its first step. step() consumes a frame's time and returns what it did not use, so
// a sequence hands the remainder to its next part in the same frame. Ownership: the action manager owns a
// running action; composite actions own their parts.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Node;

class Action {
 public:
  virtual ~Action() = default;
  /// Seconds; 0 for instant actions.
  [[nodiscard]] virtual double duration() const = 0;
  /// Called once when the action starts on a target; captures start values.
  virtual void start(Node* target) {
    target_ = target;
    done_ = false;
  }
  /// Advances by dt seconds; returns the time left over once the action is done (0 otherwise).
  virtual double step(double dt) = 0;
  [[nodiscard]] bool isDone() const { return done_; }
  [[nodiscard]] Node* target() const { return target_; }
  /// A fresh copy that can run on another target (used by Repeat).
  [[nodiscard]] virtual std::unique_ptr<Action> clone() const = 0;
  /// Ends the action where it stands (removed from its manager or its node left the tree).
  void stop() { done_ = true; }
  void setTag(int t) { tag_ = t; }
  [[nodiscard]] int tag() const { return tag_; }

 protected:
  Node* target_ = nullptr;
  bool done_ = false;
  int tag_ = -1;
};

/// An action with a duration whose effect is a function of progress t in 0..1.
class IntervalAction : public Action {
 public:
  explicit IntervalAction(double d) : duration_(d < 0 ? 0 : d) {}
  [[nodiscard]] double duration() const override { return duration_; }
  void start(Node* target) override;
  double step(double dt) override;
  /// Applies progress t (0..1) to the target.
  virtual void apply(float t) = 0;

 protected:
  double duration_;
  double elapsed_ = 0;
};

class MoveTo : public IntervalAction {
 public:
  MoveTo(double d, Vec2 to) : IntervalAction(d), to_(to) {}
  static MoveTo* create(double d, Vec2 to) { return new MoveTo(d, to); }
  void start(Node* t) override;
  void apply(float t) override;
  [[nodiscard]] std::unique_ptr<Action> clone() const override { return std::make_unique<MoveTo>(duration_, to_); }

 private:
  Vec2 from_, to_;
};

class MoveBy : public IntervalAction {
 public:
  MoveBy(double d, Vec2 by) : IntervalAction(d), by_(by) {}
  static MoveBy* create(double d, Vec2 by) { return new MoveBy(d, by); }
  void start(Node* t) override;
  void apply(float t) override;
  [[nodiscard]] std::unique_ptr<Action> clone() const override { return std::make_unique<MoveBy>(duration_, by_); }

 private:
  Vec2 from_, by_;
};

class ScaleTo : public IntervalAction {
 public:
  ScaleTo(double d, float sx, float sy) : IntervalAction(d), toX_(sx), toY_(sy) {}
  ScaleTo(double d, float s) : ScaleTo(d, s, s) {}
  static ScaleTo* create(double d, float sx, float sy) { return new ScaleTo(d, sx, sy); }
  static ScaleTo* create(double d, float s) { return new ScaleTo(d, s, s); }
  void start(Node* t) override;
  void apply(float t) override;
  [[nodiscard]] std::unique_ptr<Action> clone() const override {
    return std::make_unique<ScaleTo>(duration_, toX_, toY_);
  }

 private:
  float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class FadeTo : public IntervalAction {
 public:
  FadeTo(double d, std::uint8_t to) : IntervalAction(d), to_(to) {}
  static FadeTo* create(double d, std::uint8_t to) { return new FadeTo(d, to); }
  void start(Node* t) override;
  void apply(float t) override;
  [[nodiscard]] std::unique_ptr<Action> clone() const override { return std::make_unique<FadeTo>(duration_, to_); }

 private:
  std::uint8_t from_ = 255, to_;
};

struct FadeIn {
  static FadeTo* create(double d) { return new FadeTo(d, 255); }
};
struct FadeOut {
  static FadeTo* create(double d) { return new FadeTo(d, 0); }
};

/// Jumps `jumps` times with the given height while moving by `by`; ends exactly at start + by.
class JumpBy : public IntervalAction {
 public:
  JumpBy(double d, Vec2 by, float height, int jumps) : IntervalAction(d), by_(by), height_(height), jumps_(jumps) {}
  static JumpBy* create(double d, Vec2 by, float height, int jumps) { return new JumpBy(d, by, height, jumps); }
  void start(Node* t) override;
  void apply(float t) override;
  [[nodiscard]] std::unique_ptr<Action> clone() const override {
    return std::make_unique<JumpBy>(duration_, by_, height_, jumps_);
  }

 private:
  Vec2 from_, by_;
  float height_;
  int jumps_;
};

class RotateTo : public IntervalAction {
 public:
  RotateTo(double d, float degrees) : IntervalAction(d), to_(degrees) {}
  static RotateTo* create(double d, float deg) { return new RotateTo(d, deg); }
  void start(Node* t) override;
  void apply(float t) override;
  [[nodiscard]] std::unique_ptr<Action> clone() const override { return std::make_unique<RotateTo>(duration_, to_); }

 private:
  float from_ = 0, to_;
};

class RotateBy : public IntervalAction {
 public:
  RotateBy(double d, float degrees) : IntervalAction(d), by_(degrees) {}
  static RotateBy* create(double d, float deg) { return new RotateBy(d, deg); }
  void start(Node* t) override;
  void apply(float t) override;
  [[nodiscard]] std::unique_ptr<Action> clone() const override { return std::make_unique<RotateBy>(duration_, by_); }

 private:
  float from_ = 0, by_;
};

class DelayTime : public IntervalAction {
 public:
  explicit DelayTime(double d) : IntervalAction(d) {}
  static DelayTime* create(double d) { return new DelayTime(d); }
  void apply(float) override {}
  [[nodiscard]] std::unique_ptr<Action> clone() const override { return std::make_unique<DelayTime>(duration_); }
};

/// Calls a function once, instantly.
class CallFunc : public Action {
 public:
  explicit CallFunc(std::function<void()> f) : f_(std::move(f)) {}
  static CallFunc* create(std::function<void()> f) { return new CallFunc(std::move(f)); }
  [[nodiscard]] double duration() const override { return 0; }
  double step(double dt) override;
  [[nodiscard]] std::unique_ptr<Action> clone() const override { return std::make_unique<CallFunc>(f_); }

 private:
  std::function<void()> f_;
};

/// Runs its parts one after another; the time a part leaves over goes to the next in the same frame.
class Sequence : public Action {
 public:
  explicit Sequence(std::vector<std::unique_ptr<Action>> parts);
  /// Takes ownership of each part.
  static Sequence* create(std::initializer_list<Action*> parts);
  [[nodiscard]] double duration() const override;
  void start(Node* target) override;
  double step(double dt) override;
  [[nodiscard]] std::unique_ptr<Action> clone() const override;

 private:
  std::vector<std::unique_ptr<Action>> parts_;
  std::size_t current_ = 0;
  bool currentStarted_ = false;
};

/// Runs its parts together; done when all are.
class Spawn : public Action {
 public:
  explicit Spawn(std::vector<std::unique_ptr<Action>> parts) : parts_(std::move(parts)) {}
  static Spawn* create(std::initializer_list<Action*> parts);
  [[nodiscard]] double duration() const override;
  void start(Node* target) override;
  double step(double dt) override;
  [[nodiscard]] std::unique_ptr<Action> clone() const override;

 private:
  std::vector<std::unique_ptr<Action>> parts_;
};

/// Runs its inner action `times` times (up to 4294967295, which is "for the life of the node").
class Repeat : public Action {
 public:
  Repeat(std::unique_ptr<Action> inner, std::uint32_t times) : inner_(std::move(inner)), times_(times) {}
  static Repeat* create(Action* inner, std::uint32_t times) {
    return new Repeat(std::unique_ptr<Action>(inner), times);
  }
  [[nodiscard]] double duration() const override { return inner_->duration() * times_; }
  void start(Node* target) override;
  double step(double dt) override;
  [[nodiscard]] std::unique_ptr<Action> clone() const override {
    return std::make_unique<Repeat>(inner_->clone(), times_);
  }
  [[nodiscard]] std::uint32_t completed() const { return count_; }

 private:
  std::unique_ptr<Action> inner_;
  std::uint32_t times_;
  std::uint32_t count_ = 0;
};

/// Back-out easing over an interval action: overshoots a little and settles on the target.
class EaseBackOut : public IntervalAction {
 public:
  explicit EaseBackOut(std::unique_ptr<IntervalAction> inner)
      : IntervalAction(inner->duration()), inner_(std::move(inner)) {}
  static EaseBackOut* create(IntervalAction* inner) { return new EaseBackOut(std::unique_ptr<IntervalAction>(inner)); }
  void start(Node* t) override;
  void apply(float t) override;
  [[nodiscard]] std::unique_ptr<Action> clone() const override;
  [[nodiscard]] static float ease(float t);

 private:
  std::unique_ptr<IntervalAction> inner_;
};

}  // namespace eng
