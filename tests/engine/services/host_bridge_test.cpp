/*
 * Exercises a bridge that looks up handlers by class, method name and signature, and runs them
 * with string arguments. Calls that find a handler entry are listed apart from those that miss, so
 * a test can read back what was attempted. Arguments are checked against the signature before the
 * handler runs.
 */
#include "engine/services/host_bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {
using eng::HostBridge;
constexpr const char* kActivity = "org/marblesort/AppActivity";

TEST(HostBridge, RunsRegisteredMethodsAndRecordsEveryAttempt) {
  HostBridge host;
  int exits = 0;
  std::vector<std::string> shared;
  host.registerMethod(kActivity, "exitpopup", "()V", [&](const auto&) { ++exits; });
  host.registerMethod(kActivity, "share", "(Ljava/lang/String;)V", [&](const auto& args) { shared = args; });

  EXPECT_TRUE(host.call(kActivity, "exitpopup", "()V"));
  EXPECT_TRUE(host.call(kActivity, "share", "(Ljava/lang/String;)V", {"level 12"}));
  // Each part of the triple must match; anything else is skipped without running a handler.
  EXPECT_FALSE(host.call("org/other/Activity", "exitpopup", "()V"));
  // Names are case sensitive: this differs from the registered method by one capital letter.
  EXPECT_FALSE(host.call(kActivity, "exitPopup", "()V"));
  EXPECT_FALSE(host.call(kActivity, "exitpopup", "(Ljava/lang/String;)V", {"x"}));

  EXPECT_EQ(exits, 1);
  EXPECT_EQ(shared, std::vector<std::string>{"level 12"});
  EXPECT_EQ(host.calls(), (std::vector<HostBridge::Call>{{kActivity, "exitpopup", "()V", {}},
                                                         {kActivity, "share", "(Ljava/lang/String;)V", {"level 12"}}}));
  // Misses keep call order: the wrong class at index 0, the wrong name at 1, the wrong signature
  // at 2.
  ASSERT_EQ(host.missed().size(), 3u);
  EXPECT_EQ(host.missed()[1].method, "exitPopup");
  EXPECT_EQ(host.missed()[2].signature, "(Ljava/lang/String;)V");
}

TEST(HostBridge, WrongArgumentCountIsRefusedWithOneLogLine) {
  HostBridge host;
  int runs = 0;
  host.registerMethod(kActivity, "rate", "(Ljava/lang/String;I)V", [&](const auto&) { ++runs; });
  std::vector<std::string> log;
  // The sink captures the local log by reference, so the previous sink must be put back before
  // this test returns.
  auto previous = eng::setLogSink([&](std::string_view line) { log.emplace_back(line); });
  // The signature declares two parameters, a string and an int, but one argument is given, so the
  // handler must not run.
  EXPECT_FALSE(host.call(kActivity, "rate", "(Ljava/lang/String;I)V", {"only one"}));
  EXPECT_TRUE(host.call(kActivity, "rate", "(Ljava/lang/String;I)V", {"a", "5"}));
  eng::setLogSink(std::move(previous));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(log.size(), 1u);
  // The refused call is listed too, because its triple was registered; calls() therefore does not
  // prove that a handler ran.
  EXPECT_EQ(host.calls().size(), 2u);
}

TEST(HostBridge, ReRegisteringReplacesTheHandler) {
  HostBridge host;
  int which = 0;
  host.registerMethod(kActivity, "m", "()V", [&](const auto&) { which = 1; });
  host.registerMethod(kActivity, "m", "()V", [&](const auto&) { which = 2; });
  EXPECT_TRUE(host.call(kActivity, "m", "()V"));
  EXPECT_EQ(which, 2);
}

}  // namespace
