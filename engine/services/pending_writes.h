#pragma once
// PendingWrites holds the writes a store has not managed to save yet, in the order they were made, kept per
// key. Reads replay them over the stored value, so the game sees what it wrote; a retry applies them again
// over whatever the storage holds by then, so a raise still never lowers what another process saved.
// The log stays small however long saving fails: a Set drops the key's earlier writes, a raise folds into
// a raise before it, and a write repeated back to back is kept once.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/store_write.h"

namespace eng {

class PendingWrites {
 public:
  using Reading = KeyValueStore::Reading;

  /// Adds `w` after the key's earlier unsaved writes.
  void add(std::string_view key, const StoreWrite& w);
  /// Adds `w` before the key's earlier unsaved writes (a value recovered from storage that went away).
  void addUnder(std::string_view key, const StoreWrite& w);
  /// What `key` reads once its unsaved writes are applied over `stored`.
  [[nodiscard]] Reading applyTo(std::string_view key, Reading stored) const;

  [[nodiscard]] bool empty() const { return byKey_.empty(); }
  /// The keys with unsaved writes, sorted.
  [[nodiscard]] std::vector<std::string> keys() const;
  /// Every key's writes in order, for a store to apply in one transaction.
  [[nodiscard]] const std::map<std::string, std::vector<StoreWrite>, std::less<>>& byKey() const { return byKey_; }
  void clear() { byKey_.clear(); }

 private:
  std::map<std::string, std::vector<StoreWrite>, std::less<>> byKey_;
};

}  // namespace eng
