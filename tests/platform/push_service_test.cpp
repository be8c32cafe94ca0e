#include "platform/push_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

TEST(PushService, RecordsTheLaunchSequenceWithOneLogLine) {
  PushService::reset();
  std::vector<std::string> logs;
  auto previous = eng::setLogSink([&](std::string_view line) { logs.emplace_back(line); });
  PushService::initialise();
  PushService::setSubscription(true);
  PushService::requestDeviceIds();
  eng::setLogSink(std::move(previous));
  EXPECT_TRUE(PushService::initialised());
  EXPECT_TRUE(PushService::subscribed());
  EXPECT_EQ(PushService::calls(),
            (std::vector<std::string>{"initialise", "setSubscription(true)", "requestDeviceIds"}));
  EXPECT_EQ(logs, std::vector<std::string>{"push: subscribed (stand-in; no device ids)"});
  PushService::reset();
  EXPECT_TRUE(PushService::calls().empty());
  EXPECT_FALSE(PushService::subscribed());
}

}  // namespace
