/*
 * Queues unsaved writes per key and replays them in order, each one seeing the result of those
 * before it. A Set can only stand first in a key's list, and no list is left empty, which addUnder
 * relies on when it looks at the front.
 */
#include "engine/services/pending_writes.h"

#include <algorithm>

namespace eng {

void PendingWrites::add(std::string_view key, const StoreWrite& w) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) it = byKey_.emplace(std::string(key), std::vector<StoreWrite>{}).first;
  std::vector<StoreWrite>& writes = it->second;
  if (w.kind == StoreWrite::Kind::Set) {
    writes.assign(1, w);
    return;
  }
  if (!writes.empty()) {
    StoreWrite& last = writes.back();
    if (last == w) return;
    if (w.kind == StoreWrite::Kind::Raise && last.kind == StoreWrite::Kind::Raise) {
      // A raise to 5 followed by a raise to 9 becomes one raise to 9. Only neighbours are folded,
      // so the order around other kinds of write is kept.
      last.value = std::max(last.value, w.value);
      return;
    }
  }
  writes.push_back(w);
}

void PendingWrites::addUnder(std::string_view key, const StoreWrite& w) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) {
    add(key, w);
    return;
  }
  // Under a Set it would change nothing.
  if (it->second.front().kind != StoreWrite::Kind::Set) it->second.insert(it->second.begin(), w);
}

PendingWrites::Reading PendingWrites::applyTo(std::string_view key, Reading stored) const {
  const auto it = byKey_.find(key);
  if (it == byKey_.end()) return stored;
  for (const StoreWrite& w : it->second) {
    // When apply gives no result, the reading goes on to the next write unchanged.
    if (auto next = w.apply(stored)) stored = *next;
  }
  return stored;
}

std::vector<std::string> PendingWrites::keys() const {
  std::vector<std::string> out;
  out.reserve(byKey_.size());
  for (const auto& [key, writes] : byKey_) out.push_back(key);
  return out;
}

}  // namespace eng
