#pragma once
// The push-notification stand-in of the desktop: there is no push service here, so it only remembers what
// it was asked, for the state dump and the tests, and writes one log line when the ids are requested.
#include <string>
#include <vector>

#include "platform/push_service.h"

class PushStandIn final : public PushService {
 public:
  void initialise() override;
  void setSubscription(bool subscribed) override;
  /// There are no device ids here, so one log line says so.
  void requestDeviceIds() override;

  [[nodiscard]] bool initialised() const { return initialised_; }
  [[nodiscard]] bool subscribed() const { return subscribed_; }
  /// Every call, oldest first: "initialise", "setSubscription(true)", "setSubscription(false)",
  /// "requestDeviceIds".
  [[nodiscard]] const std::vector<std::string>& calls() const { return calls_; }

 private:
  bool initialised_ = false;
  bool subscribed_ = false;
  std::vector<std::string> calls_;
};
