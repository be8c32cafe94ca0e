#pragma once
// The ad network as the game sees it: three placements ("home" banner, "gameover" interstitial, "rewarded"
// video), a handful of operations, and events delivered on the main thread to the one listener last set.
// The service neither owns nor frees its listener. Whichever network serves the ads (the simulated one on the
// desktop, a scripted one in tests) sits behind this interface.
#include <string>

namespace placement {
inline constexpr const char* Home = "home";
inline constexpr const char* GameOver = "gameover";
inline constexpr const char* Rewarded = "rewarded";
}  // namespace placement

/// Ad events, in the network's order; each carries the placement name first.
class AdListener {
 public:
  virtual ~AdListener() = default;
  virtual void onAdReceived(const std::string& placement) { (void)placement; }
  virtual void onAdFailedToLoad(const std::string& placement, const std::string& error) {
    (void)placement;
    (void)error;
  }
  virtual void onFullScreenAdWillPresent(const std::string& placement) { (void)placement; }
  virtual void onFullScreenAdDismissed(const std::string& placement) { (void)placement; }
  virtual void onFullScreenAdWillDismiss(const std::string& placement) { (void)placement; }
  virtual void onLeaveApplication(const std::string& placement) { (void)placement; }
  virtual void onRewardGranted(const std::string& placement, const std::string& reward, double amount) {
    (void)placement;
    (void)reward;
    (void)amount;
  }
};

class AdService {
 public:
  virtual ~AdService() = default;
  /// Once at launch, before any other operation.
  virtual void initialise() = 0;
  /// Starts loading a placement; nobody waits for it.
  virtual void cache(const std::string& placement) = 0;
  /// Shows the placement if it is loaded; otherwise nothing happens.
  virtual void show(const std::string& placement) = 0;
  /// Takes the banner off the screen.
  virtual void hide(const std::string& placement) = 0;
  /// True once the placement can be shown.
  [[nodiscard]] virtual bool isAvailable(const std::string& placement) = 0;
  /// Later events go to this listener (not owned).
  virtual void setListener(AdListener* listener) = 0;

  /// The process-wide service (installed by the program or a test); a do-nothing one until then.
  static AdService& instance();
  static void install(AdService* service);
};
