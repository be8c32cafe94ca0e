/*
 * Exercises a bounded history: which entries remain after a run of pushes, and a count that goes
 * on past the window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/recent_record.h"

namespace {

TEST(RecentRecord, KeepsTheLastWindowOfEntriesOldestFirstAndCountsThemAll) {
  eng::RecentRecord<int> r(3);
  const struct {
    int pushes;
    std::vector<int> recent;
  } steps[] = {{0, {}}, {2, {1, 2}}, {3, {1, 2, 3}}, {4, {2, 3, 4}}, {10, {8, 9, 10}}};
  int pushed = 0;
  // The pushed counter carries over between rows, so going from 4 to 10 pushes only 5 to 10, of
  // which a window of 3 keeps 8, 9, 10.
  for (const auto& s : steps) {
    while (pushed < s.pushes) r.push(++pushed);
    EXPECT_EQ(r.recent(), s.recent) << s.pushes;
    EXPECT_EQ(r.count(), static_cast<std::uint64_t>(s.pushes));
  }
  r.clear();
  EXPECT_TRUE(r.recent().empty());
  EXPECT_EQ(r.count(), 0u);
  r.push(11);
  EXPECT_EQ(r.recent(), std::vector<int>{11});
}

TEST(RecentRecord, AWindowOfNothingStillKeepsTheLatest) {
  eng::RecentRecord<std::string> r(0);
  r.push("a");
  r.push("b");
  EXPECT_EQ(r.recent(), std::vector<std::string>{"b"});
  EXPECT_EQ(r.count(), 2u);
}

}  // namespace
