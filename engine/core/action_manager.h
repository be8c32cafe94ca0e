#pragma once
// Owns the running actions and steps them once a frame for targets that are running. An action run during
// the step counts from the next one. Actions of a node end when it leaves the tree.
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
 public:
  /// Takes ownership; the action starts now and first steps at the next advance (or this one when run
  /// from outside the advance).
  Action* add(Action* action, Node* target, std::uint64_t armedAt);
  void removeAllFor(const Node* target);
  void remove(Action* action);
  [[nodiscard]] std::size_t countFor(const Node* target) const;
  [[nodiscard]] std::size_t size() const;
  void update(double dt, std::uint64_t tick);

 private:
  struct Entry {
    std::unique_ptr<Action> action;
    Node* target = nullptr;
    std::uint64_t armedAt = 0;
    bool dead = false;
  };
  std::vector<Entry> entries_;
  bool updating_ = false;
};

}  // namespace eng
