/*
 * Runs one advance per update() call: timers, then per-frame updates, then actions. Removal during
 * an advance only marks entries dead, so the loops' indices stay valid, and compact() erases them
 * at the end. Each entry keeps the tick at which it was armed, which lets update() pass over
 * whatever was scheduled during the same advance.
 */
#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/action_manager.h"
#include "engine/core/node.h"

namespace eng {

Scheduler::Timer* Scheduler::find(const Node* target, const std::string& key) {
  for (Timer& t : timers_)
    if (!t.dead && t.target == target && t.key == key) return &t;
  return nullptr;
}

const Scheduler::Timer* Scheduler::find(const Node* target, const std::string& key) const {
  for (const Timer& t : timers_)
    if (!t.dead && t.target == target && t.key == key) return &t;
  return nullptr;
}

void Scheduler::scheduleOnce(Node* target, std::function<void()> f, double delay, const std::string& key) {
  if (Timer* t = find(target, key)) {
    // Restart in place: same place in the firing order, new delay, counted from now.
    t->once = std::move(f);
    // An entry holds one kind of callback. The other is cleared because the key may have been a
    // repeating timer until now.
    t->repeat = nullptr;
    t->interval = delay;
    t->elapsed = 0;
    t->armedAt = tick_;
    return;
  }
  timers_.push_back(Timer{target, key, std::move(f), nullptr, delay, 0, tick_, false});
}

void Scheduler::schedule(Node* target, std::function<void(float)> f, double interval, const std::string& key) {
  if (Timer* t = find(target, key)) {
    t->once = nullptr;
    t->repeat = std::move(f);
    t->interval = interval;
    t->elapsed = 0;
    t->armedAt = tick_;
    return;
  }
  timers_.push_back(Timer{target, key, nullptr, std::move(f), interval, 0, tick_, false});
}

void Scheduler::unschedule(Node* target, const std::string& key) {
  if (Timer* t = find(target, key)) t->dead = true;
  if (!updating_) compact();
}

void Scheduler::unscheduleAll(Node* target) {
  for (Timer& t : timers_)
    if (t.target == target) t.dead = true;
  for (Updater& u : updaters_)
    if (u.target == target) u.dead = true;
  if (!updating_) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const { return find(target, key) != nullptr; }

void Scheduler::scheduleUpdate(Node* target) {
  // A dead entry doesn't block this: unscheduling and scheduling again within an advance appends a
  // fresh entry.
  for (Updater& u : updaters_)
    if (!u.dead && u.target == target) return;
  updaters_.push_back(Updater{target, tick_, false});
}

void Scheduler::unscheduleUpdate(Node* target) {
  for (Updater& u : updaters_)
    if (u.target == target) u.dead = true;
  if (!updating_) compact();
}

bool Scheduler::counts(const Node* target, std::uint64_t armedAt) const {
  // update() raises tick_ before its loops. A timer armed between frames at tick 4 counts in the
  // advance that makes it 5; one armed inside that advance holds 5 and waits for 6.
  if (armedAt >= tick_) return false;  // armed during this advance: counts from the next
  return target == nullptr || target->isRunning();
}

std::size_t Scheduler::timerCount() const {
  return static_cast<std::size_t>(
      std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.dead; }));
}

void Scheduler::compact() {
  std::erase_if(timers_, [](const Timer& t) { return t.dead; });
  std::erase_if(updaters_, [](const Updater& u) { return u.dead; });
}

void Scheduler::update(double dt) {
  ++tick_;
  updating_ = true;
  // Timers in scheduling order. Index loop: callbacks may append (which may reallocate).
  const std::size_t n = timers_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (timers_[i].dead || !counts(timers_[i].target, timers_[i].armedAt)) continue;
    Timer& t = timers_[i];
    t.elapsed += dt;
    if (t.elapsed + kEpsilon < t.interval) continue;
    if (t.once) {
      // Taken out and marked dead before the call, so the callback can schedule the same key again
      // as a new entry. That append may reallocate timers_, so t must not be used after f().
      auto f = std::move(t.once);
      t.dead = true;
      f();
    } else if (t.repeat) {
      // With interval 0.5 and 0.6 counted, the callback gets 0.6 and about 0.1 carries over. An
      // interval of 0 fires on each counted advance with the plain dt.
      const float fdt = static_cast<float>(t.interval > 0 ? t.elapsed : dt);
      t.elapsed = t.interval > 0 ? std::max(0.0, t.elapsed - t.interval) : 0;
      auto f = t.repeat;  // copy: the callback may unschedule or re-schedule itself
      f(fdt);
    }
  }
  // Updaters added by the timer callbacks fall within m, but counts() holds them back until the
  // next tick.
  const std::size_t m = updaters_.size();
  for (std::size_t i = 0; i < m; ++i) {
    if (updaters_[i].dead || !counts(updaters_[i].target, updaters_[i].armedAt)) continue;
    updaters_[i].target->update(static_cast<float>(dt));
  }
  actions_.update(dt, tick_);
  updating_ = false;
  compact();
}

}  // namespace eng
