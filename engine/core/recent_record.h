#pragma once
// RecentRecord: what a recorder keeps of a stream of entries that may run for hours (effects played, ad
// calls, host calls): how many there were, and the most recent ones in a window of fixed size, oldest
// first. Memory stays flat however long the session; tests and dumps see the whole record as long as it
// fits in the window.
//
// Ownership: a value type owning its entries.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

template <class T>
class RecentRecord {
 public:
  /// Entries a record keeps unless told otherwise.
  static constexpr std::size_t kDefaultWindow = 1000;

  explicit RecentRecord(std::size_t window = kDefaultWindow) : window_(window > 0 ? window : 1) {}

  /// Counts the entry and keeps it among the recent ones, dropping the oldest when the window is full.
  void push(T entry) {
    ++count_;
    if (recent_.size() == window_) recent_.erase(recent_.begin());
    recent_.push_back(std::move(entry));
  }
  /// Entries pushed since construction or clear().
  [[nodiscard]] std::uint64_t count() const { return count_; }
  /// The last min(count(), window()) entries, oldest first.
  [[nodiscard]] const std::vector<T>& recent() const { return recent_; }
  [[nodiscard]] std::size_t window() const { return window_; }
  void clear() {
    count_ = 0;
    recent_.clear();
  }

 private:
  std::size_t window_;
  std::uint64_t count_ = 0;
  std::vector<T> recent_;
};

}  // namespace eng
