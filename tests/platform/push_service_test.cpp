#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform/desktop/push_stand_in.h"

namespace {

TEST(PushStandIn, RecordsTheLaunchSequenceWithOneLogLine) {
  PushStandIn push;
  PushService::install(&push);
  std::vector<std::string> logs;
  // The previous sink is kept and put back before the checks, since this one captures a local
  // vector.
  auto previous = eng::setLogSink([&](std::string_view line) { logs.emplace_back(line); });
  PushService::instance().initialise();
  PushService::instance().setSubscription(true);
  PushService::instance().requestDeviceIds();
  eng::setLogSink(std::move(previous));
  PushService::install(nullptr);
  EXPECT_TRUE(push.initialised());
  EXPECT_TRUE(push.subscribed());
  EXPECT_EQ(push.calls(), (std::vector<std::string>{"initialise", "setSubscription(true)", "requestDeviceIds"}));
  EXPECT_EQ(logs, std::vector<std::string>{"push: subscribed (stand-in; no device ids)"});
}

TEST(PushService, DoesNothingUntilOneIsInstalled) {
  PushStandIn push;
  PushService::install(&push);
  PushService::install(nullptr);
  // Must be callable with nothing installed.
  PushService::instance().initialise();
  EXPECT_TRUE(push.calls().empty());
}

}  // namespace
