#include "platform/obj_class.h"

#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/screenshot.h"
#include "engine/services/device.h"
#include "engine/services/host_bridge.h"
#include "engine/services/services.h"
#include "shell/globals.h"

namespace {

// The listener in use; we hold its creation reference.
ObjClass* g_current = nullptr;

constexpr const char* kStringArg = "(Ljava/lang/String;)V";

// A host method that is not there is skipped without a word, as on a phone without that feature; the
// bridge keeps the attempt in its own record.
void callHost(const char* method, const char* signature, const std::vector<std::string>& args = {}) {
  (void)eng::services().host().call(AppActivityClassName, method, signature, args);
}

}  // namespace

// ---- Listener events ----------------------------------------------------------------------------------------

void ObjClass::onRewardGranted(const std::string& placement, const std::string& reward, double amount) {
  (void)placement;
  (void)reward;
  (void)amount;
  // Flag first, running last: a waiting screen that sees running also finds the flag set.
  isVideoFlag = 1;
  AdService::instance().cache(placement::Rewarded);
  isVideoRunning = true;
}

void ObjClass::onAdReceived(const std::string& placement) {
  if (placement == placement::Home) showAd();
}

void ObjClass::onFullScreenAdDismissed(const std::string& placement) {
  (void)placement;
  AdService::instance().cache(placement::Rewarded);
}

void ObjClass::onFullScreenAdWillDismiss(const std::string& placement) {
  (void)placement;
  AdService::instance().cache(placement::Rewarded);
}

void ObjClass::onLeaveApplication(const std::string& placement) { (void)placement; }

void ObjClass::onAdFailedToLoad(const std::string& placement, const std::string& error) {
  (void)placement;
  (void)error;
}

// ---- Listener ownership -------------------------------------------------------------------------------------

ObjClass* ObjClass::registerNewListener() {
  auto* listener = new ObjClass();
  AdService::instance().setListener(listener);
  // The one replaced may be delivering the event that got us here: let it go at the end of the frame.
  if (g_current) g_current->autorelease();
  g_current = listener;
  return listener;
}

ObjClass* ObjClass::current() { return g_current; }

void ObjClass::releaseAll() {
  if (!g_current) return;
  AdService::instance().setListener(nullptr);
  ObjClass* last = g_current;
  g_current = nullptr;
  last->release();
}

// ---- Ad requests --------------------------------------------------------------------------------------------

void ObjClass::ShowadmobFullAd() { AdService::instance().show(placement::GameOver); }

void ObjClass::rewardAd() { AdService::instance().show(placement::Rewarded); }

void ObjClass::ShowBannerAds() { registerNewListener(); }

void ObjClass::showAd() { adShown = true; }

void ObjClass::hideAd() {
  adShown = false;
  AdService::instance().hide(placement::Home);
}

void ObjClass::initalizeAdmob() {}

// ---- Host and engine calls ----------------------------------------------------------------------------------

void ObjClass::exitGame() { callHost("exitpopup", "()V"); }

void ObjClass::SaveMyPhoto() { callHost("SaveImageAndroidJNI", kStringArg, {kScreenShot}); }

void ObjClass::ShareMyImage() {
  eng::logLine("Share Image Android JNI");
  eng::logLine("Share Image Android");
  callHost("ShareImageAndroidJNI", kStringArg, {kScreenShot});
}

void ObjClass::CaptureScreen() {
  // The backend's screenshotter draws the running scene once into an off-screen target of the window size
  // and saves it as RGBA PNG; nobody waits on the result.
  const std::string path = eng::services().device().writablePath() + kScreenShot;
  (void)eng::captureScreen(path);
  eng::logf("File path ::  %s", path.c_str());
}

void ObjClass::MoreGameLink(const std::string& url) {
  if (eng::Application* app = eng::Application::getInstance()) app->openURL(url);
}
