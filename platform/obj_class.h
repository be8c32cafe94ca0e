#pragma once
// ObjClass: the game's single point of contact with the outside: the ad listener the ad service calls back,
// the ad requests the screens make, and the host-activity calls (exit prompt, save and share a screenshot),
// plus opening a link and taking a screenshot. It also carries a granted reward to the screen that asked for
// it through the video result flag (isVideoFlag / isVideoRunning in shell/globals.h).
//
// Ownership: each registration makes a new listener and sets it on the service; the service keeps only the
// last one. We own them here: the one in use lives until it is replaced, and a replaced one is released at
// the end of the frame, so an event being delivered to it finishes safely. Nothing leaks.
#include <string>

#include "engine/core/layer.h"
#include "platform/ad_service.h"

class ObjClass : public eng::Layer, public AdListener {
 public:
  ObjClass() = default;
  [[nodiscard]] std::string className() const override { return "ObjClass"; }

  // ---- Listener events ------------------------------------------------------------------------------
  void onRewardGranted(const std::string& placement, const std::string& reward, double amount) override;
  void onAdReceived(const std::string& placement) override;
  void onFullScreenAdDismissed(const std::string& placement) override;
  void onFullScreenAdWillDismiss(const std::string& placement) override;
  void onLeaveApplication(const std::string& placement) override;
  void onAdFailedToLoad(const std::string& placement, const std::string& error) override;

  // ---- Class operations -----------------------------------------------------------------------------
  /// Makes a new listener and sets it on the ad service (the previous one is released after the frame).
  static ObjClass* registerNewListener();
  /// Shows the interstitial "gameover".
  static void ShowadmobFullAd();
  /// Shows the rewarded video "rewarded".
  static void rewardAd();
  /// A fresh listener for the ad service; nothing is shown.
  static void ShowBannerAds();
  /// Marks the banner shown (the service is not called).
  static void showAd();
  /// Marks the banner hidden and hides "home".
  static void hideAd();
  /// Does nothing.
  static void initalizeAdmob();
  /// Host method "exitpopup" "()V".
  static void exitGame();
  /// Host method "SaveImageAndroidJNI" "(Ljava/lang/String;)V" with "ScreenShot.png".
  static void SaveMyPhoto();
  /// Two log lines, then host method "ShareImageAndroidJNI" "(Ljava/lang/String;)V" with "ScreenShot.png".
  static void ShareMyImage();
  /// Renders the running scene to "ScreenShot.png" in the writable directory and logs its path.
  static void CaptureScreen();
  /// Asks the application to open the URL.
  static void MoreGameLink(const std::string& url);

  /// The listener in use (for tests), or null.
  [[nodiscard]] static ObjClass* current();
  /// Drops the listener in use (process end, tests).
  static void releaseAll();

  static constexpr const char* kScreenShot = "ScreenShot.png";
};
