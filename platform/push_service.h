#pragma once
// The push-notification service as the game sees it: started once at launch (initialise, switch the
// subscription on, ask for the device ids), nothing after. Whichever service stands behind it (a stand-in
// on the desktop) is installed by the program; until then calls go to one that does nothing.
// Main thread only, like every other caller of the platform bridge.
class PushService {
 public:
  virtual ~PushService() = default;
  /// Starts the service (once at launch).
  virtual void initialise() = 0;
  /// Switches the subscription on or off.
  virtual void setSubscription(bool subscribed) = 0;
  /// Asks for the device ids.
  virtual void requestDeviceIds() = 0;

  /// The process-wide service; a do-nothing one until one is installed.
  static PushService& instance();
  /// Installs `service` (not owned); null puts the do-nothing one back.
  static void install(PushService* service);
};
