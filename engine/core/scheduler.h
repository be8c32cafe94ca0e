#pragma once
// The scheduler: one-shot and repeating timers, per-frame updates and the action manager, advanced once a
// frame by the director. Timers belong to a node (or to the application when the target is null) and count
// only while their node runs. Something scheduled during an advance counts from the next advance; something
// scheduled before it (input, initialisation) counts in it. A timer fires on the first advance at which its
// counted time reaches its delay, within 1e-6 s.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Node;
class ActionManager;

class Scheduler {
 public:
  explicit Scheduler(ActionManager& actions) : actions_(actions) {}
  static constexpr double kEpsilon = 1e-6;

  /// target may be null: an application-wide timer that outlives every screen.
  void scheduleOnce(Node* target, std::function<void()> f, double delay, const std::string& key);
  void schedule(Node* target, std::function<void(float)> f, double interval, const std::string& key);
  void unschedule(Node* target, const std::string& key);
  void unscheduleAll(Node* target);
  [[nodiscard]] bool isScheduled(const Node* target, const std::string& key) const;
  void scheduleUpdate(Node* target);
  void unscheduleUpdate(Node* target);

  /// One frame: timers in the order scheduled, then per-frame updates, then actions.
  void update(double dt);
  /// Counts advances; used to decide whether something counts in the current one.
  [[nodiscard]] std::uint64_t tick() const { return tick_; }
  [[nodiscard]] bool isUpdating() const { return updating_; }
  [[nodiscard]] std::size_t timerCount() const;

 private:
  struct Timer {
    Node* target = nullptr;
    std::string key;
    std::function<void()> once;
    std::function<void(float)> repeat;
    double interval = 0;
    double elapsed = 0;
    std::uint64_t armedAt = 0;
    bool dead = false;
  };
  struct Updater {
    Node* target = nullptr;
    std::uint64_t armedAt = 0;
    bool dead = false;
  };
  Timer* find(const Node* target, const std::string& key);
  const Timer* find(const Node* target, const std::string& key) const;
  [[nodiscard]] bool counts(const Node* target, std::uint64_t armedAt) const;
  void compact();

  ActionManager& actions_;
  std::vector<Timer> timers_;
  std::vector<Updater> updaters_;
  std::uint64_t tick_ = 0;
  bool updating_ = false;
};

}  // namespace eng
