/*
 * Removal during update only marks entries dead, and the sweep after the loop frees them, so an
 * action that ends itself from a callback is not destroyed inside its own step. Outside update,
 * removal erases at once. The counts skip dead entries, so they hold mid-update too.
 */
#include "engine/core/action_manager.h"

#include <algorithm>

#include "engine/core/action.h"
#include "engine/core/node.h"

namespace eng {

Action* ActionManager::add(Action* action, Node* target, std::uint64_t armedAt) {
  // Ownership passes even on failure: with a null target the action is deleted here.
  if (!action || !target) {
    delete action;
    return nullptr;
  }
  action->start(target);
  entries_.push_back(Entry{std::unique_ptr<Action>(action), target, armedAt, false});
  return action;
}

void ActionManager::removeAllFor(const Node* target) {
  for (Entry& e : entries_)
    if (e.target == target) {
      e.dead = true;
      e.action->stop();
    }
  if (!updating_) std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

void ActionManager::remove(Action* action) {
  for (Entry& e : entries_)
    if (e.action.get() == action) {
      e.dead = true;
      e.action->stop();
    }
  if (!updating_) std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

std::size_t ActionManager::countFor(const Node* target) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return !e.dead && e.target == target; }));
}

std::size_t ActionManager::size() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

void ActionManager::update(double dt, std::uint64_t tick) {
  updating_ = true;
  // Entries that callbacks append lie past n and wait for a later update.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Armed at tick 7, an action is skipped at tick 7 and first steps at 8. Testing dead first
    // leaves a removed entry's target pointer unread.
    if (entries_[i].dead || entries_[i].armedAt >= tick || !entries_[i].target->isRunning()) continue;
    // The step may run callbacks that add actions (reallocating entries_) or end this one.
    Action* a = entries_[i].action.get();
    a->step(dt);
    if (a->isDone()) entries_[i].dead = true;
  }
  updating_ = false;
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

}  // namespace eng
