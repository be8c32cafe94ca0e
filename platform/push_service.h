#pragma once
// The push-notification stand-in. The phone build starts a push plug-in once at launch (initialise, switch
// the subscription on, ask for the device ids); the desktop has no push service, so this one only remembers
// what it was asked, for the state dump and the tests, and writes one log line when the ids are requested.
// Main thread only, like every other caller of the platform bridge.
#include <string>
#include <vector>

class PushService {
 public:
  /// Starts the service (once at launch).
  static void initialise();
  /// Switches the subscription on or off.
  static void setSubscription(bool subscribed);
  /// Asks for the device ids; there are none here, so one log line says so.
  static void requestDeviceIds();

  [[nodiscard]] static bool initialised();
  [[nodiscard]] static bool subscribed();
  /// Every call, oldest first: "initialise", "setSubscription(true)", "setSubscription(false)",
  /// "requestDeviceIds".
  [[nodiscard]] static const std::vector<std::string>& calls();
  /// Back to the state at process start (tests).
  static void reset();
};
