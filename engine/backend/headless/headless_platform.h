#pragma once
// The headless platform: runs the whole engine with no window and no sound device, on a fixed clock of one
// 1/60 s logic step per frame. It owns the services a platform provides (recorded audio and device, the
// key-value store, the host bridge, the asset lookup; see PlatformServices) and a graphics device of the
// window's size: an off-screen software renderer by default, so screenshots show the real frame and
// text has its real size, or the null device for runs that want no drawing at all. Input is given in
// window pixels (origin top left), as a real window would report it; frames are drawn only when asked
// (screenshots), so batch runs stay fast. Nobody watches it: it is not interactive and asks no questions.
//
// Ownership: owns everything above, and the temporary folder it makes for a store or writable folder
// that was not given (removed at the end). The recent engine log lines are kept (a window, so a long run
// stays flat).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/platform.h"

namespace eng {

struct HeadlessOptions {
  Size windowSize{768, 1024};                           ///< window pixels
  std::string storePath;                                ///< empty: a private temporary file removed at the end
  std::string assetsDir;                                ///< empty: the usual search order
  std::string assetMarker = "MONTSERRAT-SEMIBOLD.TTF";  ///< a file the assets folder holds
  std::optional<std::uint64_t> seed;                    ///< seeds the random sources when set
  std::string writableDir;                              ///< empty: a private temporary directory
  bool drawFrames = false;                              ///< draw every frame (else only for screenshots)
  bool nullGraphics = false;  ///< draw nothing at all (images keep their sizes; no screenshots)
  bool echoLog = false;       ///< also write log lines to stderr (always with MARBLESORT_LOG set)
};

class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessOptions options = {});
  ~HeadlessPlatform() override;

  // ---- Platform ------------------------------------------------------------------------------------
  [[nodiscard]] bool assetsFound() const override;
  [[nodiscard]] std::vector<std::string> searchedFolders() const override;
  /// Everything is in place from construction: true unless the store's path was refused.
  bool start(std::string* error) override;
  /// A refused store path (see sqlite_store.h) makes start() fail; store() must not be used then.
  [[nodiscard]] bool storeRefused() const override;
  /// One frame is one logic step: beforeStep, then step().
  bool runFrame(const StepHook& beforeStep) override;
  void waitForNextFrame() override {}
  [[nodiscard]] bool isInteractive() const override { return false; }
  [[nodiscard]] GraphicsDevice& graphics() override;
  /// Draws the current scene and saves it as PNG (false with the null device).
  bool screenshot(const std::string& path) override;
  [[nodiscard]] RecordingAudio& audio() override;
  [[nodiscard]] RecordingDevice& device() override;
  [[nodiscard]] HostBridge& host() override;
  [[nodiscard]] KeyValueStore& store() override;
  [[nodiscard]] AssetLocator& assets() override;

  // ---- Time --------------------------------------------------------------------------------------------
  /// One frame of 1/60 s.
  void step();
  /// Frames until `seconds` more of game time have passed (whole frames, at least one for seconds > 0).
  void advance(double seconds);
  /// Frames until game time reaches t.
  void advanceTo(double t);
  static constexpr double kFrame = kStep;

  // ---- Input in window pixels (origin top left), delivered at the start of the next frame ----------
  /// Press and release in the same frame.
  void tap(Vec2 windowPx);
  /// Press at `from`, move every frame, release at `to` after `seconds`; advances time.
  void drag(Vec2 from, Vec2 to, double seconds);

  // ---- What the game did ----------------------------------------------------------------------------
  [[nodiscard]] const std::string& storePath() const;
  /// The recent engine log lines since start, oldest first (see RecentRecord).
  [[nodiscard]] const std::vector<std::string>& logLines() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
