/*
 * Builds the game's services and publishes them through the service registry, the asset reader and
 * the URL opener. The assets folder is searched once, at construction, while install() opens the
 * store first and publishes nothing unless that succeeds. uninstall() withdraws the hooks before
 * closing the store, because they point into this object.
 */
#include "engine/platform/platform_services.h"

#include "engine/core/application.h"
#include "engine/core/asset_reader.h"
#include "engine/services/device.h"
#include "engine/services/key_value_store.h"
#include "engine/services/recording_audio.h"
#include "engine/services/services.h"
#ifdef __EMSCRIPTEN__
#include "engine/services/browser_storage.h"
#else
#include "engine/services/sqlite_store.h"
#endif

namespace eng {

PlatformServices::PlatformServices(std::string assetsDir, std::string_view marker) : assets_(std::move(assetsDir)) {
  assets_.findRoot(marker);
}

PlatformServices::~PlatformServices() { uninstall(); }

bool PlatformServices::install(const std::string& storePath, const Outputs& outputs) {
  // An earlier store is closed even if the new one is then refused.
  uninstall();
#ifdef __EMSCRIPTEN__
  // A page keeps its values in its origin's storage in the browser.
  (void)storePath;
  StoreOpening opened = openBrowserStore();
#else
  StoreOpening opened = openSqliteStore(storePath);
#endif
  storeRefusal_ = std::move(opened.error);
  if (!opened.store) return false;
  store_ = std::move(opened.store);
  audio_ = outputs.audio ? std::make_unique<RecordingAudio>(*outputs.audio) : std::make_unique<RecordingAudio>();
  device_ = outputs.device ? std::make_unique<RecordingDevice>(*outputs.device)
                           : std::make_unique<RecordingDevice>(outputs.writableDir);
  Services& s = services();
  s.setAssets(&assets_);
  s.setStore(store_.get());
  s.setAudio(audio_.get());
  s.setDevice(device_.get());
  s.setHost(&host_);
  setAssetReader([this](const std::string& name) { return readFileBytes(assets_.path(name)); });
  Application::setUrlOpener([this](const std::string& url) { device_->openUrl(url); });
  installed_ = true;
  return true;
}

void PlatformServices::uninstall() {
  // Without an install of its own, this object leaves the shared registry and hooks alone.
  if (!installed_) return;
  setAssetReader(nullptr);
  Application::setUrlOpener(nullptr);
  services().clear();
  // The recorders stay alive until the next successful install() or destruction.
  store_.reset();
  installed_ = false;
}

}  // namespace eng
