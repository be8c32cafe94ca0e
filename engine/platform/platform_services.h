#pragma once
// PlatformServices: the services every platform gives the game, set up one way for all of them. It finds
// the assets folder, opens the key-value store, and installs in eng::services() (with the asset reader and
// the URL opener) a RecordingAudio and a RecordingDevice over the platform's real outputs, so what the
// game played and vibrated is recorded the same way on every platform (the state dump reads it), and a
// host bridge the program registers its host methods on.
//
// Ownership: owns the locator, the store, the recorders and the host bridge; the outputs belong to the
// platform and must outlive install() .. uninstall(). The destructor uninstalls.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/asset_locator.h"
#include "engine/services/host_bridge.h"

namespace eng {

class AudioEngine;
class Device;
class KeyValueStore;
class RecordingAudio;
class RecordingDevice;

class PlatformServices {
 public:
  /// What the recorders pass calls on to.
  struct Outputs {
    AudioEngine* audio = nullptr;  ///< null: silent
    Device* device = nullptr;      ///< null: vibrations and URLs are only recorded
    std::string writableDir;       ///< the writable folder when there is no device
  };

  /// Searches the assets folder (`assetsDir` alone when given, else the usual places) for `marker`.
  PlatformServices(std::string assetsDir, std::string_view marker);
  ~PlatformServices();
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  [[nodiscard]] bool assetsFound() const { return assets_.root().has_value(); }
  /// The folders searched for the assets, in order.
  [[nodiscard]] std::vector<std::string> searchedFolders() const { return assets_.searched(); }

  /// Opens the store at `storePath` and puts every service in place for the game. False when the store's
  /// path is refused (not a save file of ours, see sqlite_store.h): nothing is installed and
  /// storeRefusal() says why. In the browser the store is the page's localStorage and the path is unused.
  [[nodiscard]] bool install(const std::string& storePath, const Outputs& outputs);
  /// Why the last install() refused the store's path (one line naming it); empty when it did not.
  [[nodiscard]] const std::string& storeRefusal() const { return storeRefusal_; }
  /// Takes every service away again and closes the store (idempotent).
  void uninstall();
  [[nodiscard]] bool installed() const { return installed_; }

  // ---- The services (audio, device and store exist from install() on) ------------------------------
  [[nodiscard]] AssetLocator& assets() { return assets_; }
  [[nodiscard]] RecordingAudio& audio() { return *audio_; }
  [[nodiscard]] RecordingDevice& device() { return *device_; }
  [[nodiscard]] HostBridge& host() { return host_; }
  [[nodiscard]] KeyValueStore& store() { return *store_; }

 private:
  AssetLocator assets_;
  HostBridge host_;
  std::unique_ptr<RecordingAudio> audio_;
  std::unique_ptr<RecordingDevice> device_;
  std::unique_ptr<KeyValueStore> store_;
  std::string storeRefusal_;
  bool installed_ = false;
};

}  // namespace eng
