#pragma once
// Services is the process-wide registry through which game code reaches the engine's services: the
// backend creates and owns the audio engine, store, device, host bridge and asset locator, installs
// non-owning pointers here at start-up and clears them before destroying the objects. Reading a service
// that was never installed is a start-up bug, so the accessor prints which one and aborts.
namespace eng {

class AudioEngine;
class KeyValueStore;
class Device;
class HostBridge;
class AssetLocator;

struct Services {
  /// The installed audio engine; aborts when none is installed.
  [[nodiscard]] AudioEngine& audio() const;
  /// The installed key-value store; aborts when none is installed.
  [[nodiscard]] KeyValueStore& store() const;
  /// The installed device; aborts when none is installed.
  [[nodiscard]] Device& device() const;
  /// The installed host bridge; aborts when none is installed.
  [[nodiscard]] HostBridge& host() const;
  /// The installed asset locator; aborts when none is installed.
  [[nodiscard]] AssetLocator& assets() const;

  /// Installs (or with nullptr removes) the audio engine; the caller keeps ownership.
  void setAudio(AudioEngine* audio) { audio_ = audio; }
  /// Installs (or with nullptr removes) the store; the caller keeps ownership.
  void setStore(KeyValueStore* store) { store_ = store; }
  /// Installs (or with nullptr removes) the device; the caller keeps ownership.
  void setDevice(Device* device) { device_ = device; }
  /// Installs (or with nullptr removes) the host bridge; the caller keeps ownership.
  void setHost(HostBridge* host) { host_ = host; }
  /// Installs (or with nullptr removes) the asset locator; the caller keeps ownership.
  void setAssets(AssetLocator* assets) { assets_ = assets; }
  /// Removes every service (shutdown, between tests).
  void clear() { *this = Services{}; }

 private:
  AudioEngine* audio_ = nullptr;
  KeyValueStore* store_ = nullptr;
  Device* device_ = nullptr;
  HostBridge* host_ = nullptr;
  AssetLocator* assets_ = nullptr;
};

/// The process-wide registry, empty until a backend fills it.
[[nodiscard]] Services& services();

}  // namespace eng
