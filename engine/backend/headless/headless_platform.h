#pragma once
// The headless backend: runs the whole engine with no window and no sound device, on a fixed 1/60 s clock.
// It owns the services a platform provides (recording audio and device, the key-value store, the host
// bridge, the asset locator and an off-screen graphics device of the window's size) and installs them for
// the game. Input is given in window pixels (origin top left), as a real window would report it; frames
// are drawn only when asked (screenshots), so batch runs stay fast.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/application.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/math.h"

namespace eng {

class AssetLocator;
class GraphicsDevice;
class HostBridge;
class KeyValueStore;
class RecordingAudio;
class RecordingDevice;

struct HeadlessOptions {
  Size windowSize{768, 1024};       ///< window pixels
  std::string storePath;            ///< empty: a private temporary file removed at the end
  std::string assetsDir;            ///< empty: the usual search order
  std::optional<std::uint64_t> seed;  ///< seeds the random sources when set
  std::string writableDir;          ///< empty: a private temporary directory
  bool drawFrames = false;          ///< draw every frame (else only for screenshots)
  bool echoLog = false;             ///< also write log lines to stderr (always with MARBLESORT_LOG set)
};

class HeadlessPlatform {
 public:
  explicit HeadlessPlatform(HeadlessOptions options = {});
  ~HeadlessPlatform();
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  /// False when the assets folder was not found (see searchedFolders()).
  [[nodiscard]] bool assetsFound() const;
  [[nodiscard]] std::vector<std::string> searchedFolders() const;

  /// Runs the application's launch: context attributes, then launch finished.
  bool launch(Application& app);
  /// One frame of 1/60 s.
  void step();
  /// Frames until `seconds` more of game time have passed (whole frames, at least one for seconds > 0).
  void advance(double seconds);
  /// Frames until game time reaches t.
  void advanceTo(double t);
  [[nodiscard]] double time() const;
  static constexpr double kFrame = 1.0 / 60.0;

  // ---- Input in window pixels (origin top left), delivered at the start of the next frame ----------
  void press(Vec2 windowPx);
  void move(Vec2 windowPx);
  void release(Vec2 windowPx);
  /// Press and release in the same frame.
  void tap(Vec2 windowPx);
  /// Press at `from`, move every frame, release at `to` after `seconds`; advances time.
  void drag(Vec2 from, Vec2 to, double seconds);
  void keyRelease(int keyCode);
  /// An overlay (a native ad view) that sees touches before the game, in design units; true = taken.
  std::function<bool(EventDispatcher::TouchPhase, Vec2 design)> overlayTouch;

  // ---- Lifecycle -------------------------------------------------------------------------------------
  void enterBackground();
  void enterForeground();

  // ---- What the game did ----------------------------------------------------------------------------
  [[nodiscard]] RecordingAudio& audio();
  [[nodiscard]] RecordingDevice& device();
  [[nodiscard]] HostBridge& host();
  [[nodiscard]] KeyValueStore& store();
  [[nodiscard]] AssetLocator& assets();
  [[nodiscard]] GraphicsDevice& graphics();
  [[nodiscard]] const std::string& storePath() const;
  /// Non-empty when the store's path was refused (one line naming it and why, see sqlite_store.h): then
  /// no store exists, store() must not be called, launch() returns false and the program stops (exit 2).
  [[nodiscard]] const std::string& storeError() const;
  /// Every engine log line since start.
  [[nodiscard]] const std::vector<std::string>& logLines() const;

  /// Draws the current scene and saves it as PNG.
  bool screenshot(const std::string& path);
  /// Window pixel ↔ design mapping of the view.
  [[nodiscard]] Vec2 designToWindow(Vec2 design) const;

 private:
  void queueTouch(EventDispatcher::TouchPhase phase, Vec2 windowPx);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Application* app_ = nullptr;
};

/// The off-screen graphics device the headless backend draws with (implemented over the SDL software
/// renderer). Returns null if it cannot be made.
std::unique_ptr<GraphicsDevice> makeOffscreenGraphics(Size windowSize, AssetLocator& assets);
/// Saves what the device drew last; false if it cannot.
bool saveOffscreenPng(GraphicsDevice& g, const std::string& path);

}  // namespace eng
