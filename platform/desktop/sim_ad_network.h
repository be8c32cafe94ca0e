#pragma once
// SimAdNetwork: the ad network of the desktop build and of the tests. It behaves like the phone plug-in as
// far as the game can tell: placements load some time after they are cached, a shown banner sits in the
// bottom strip, a shown interstitial or rewarded video covers the window until it is closed, and the
// events reach the one listener last set. Everything counts GAME time, so a replay is deterministic.
//
// Timing (mode given by `--ads off|sim|instant`):
//   Sim      a placement loads 0.5 s ("home") or 1.0 s ("gameover", "rewarded") of game time after it is
//            cached; its ad received event goes out in the advance that completes the load.
//   Instant  a placement is loaded by the cache call itself (isAvailable is true at once); its ad received
//            event goes out at the network's next advance (the next frame), never from inside cache().
//   Off      nothing ever loads.
// A cache counts like an engine timer: made before a frame's scheduler advance (input, between frames) it
// counts in that advance; made during one (a timer, an event delivered by the network) from the next.
//
// Shown ads: the banner stays loaded and can be shown and hidden again; a full-screen ad is consumed by
// show() and must be cached again before it can be shown again. Only one full-screen ad is up at a time.
// The rewarded video counts down 3 s of game time, then grants its reward and stays until closed; closing
// it earlier grants nothing. Closing sends about-to-dismiss, then dismissed.
//
// The overlay takes input before the game and ignores the game's dispatcher switch, as a native ad view
// would: the program's input loop and the test harness call handleTouch() first and drop what it takes.
// All points and rectangles here are design units with the origin at the bottom left (drawing
// coordinates), the design frame being 768 x 1024.
//
// Events are delivered on the calling (main) thread; the listener is re-read for each event, so a listener
// replaced from inside an event handler gets nothing more. The network does not own its listener.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event_dispatcher.h"
#include "engine/core/math.h"
#include "engine/core/recent_record.h"
#include "engine/core/ref.h"
#include "engine/core/renderer.h"
#include "platform/ad_service.h"

enum class SimAdMode { Off, Sim, Instant };

/// "off" | "sim" | "instant" (as given to --ads); nullopt for anything else.
[[nodiscard]] std::optional<SimAdMode> parseSimAdMode(std::string_view text);
[[nodiscard]] const char* simAdModeName(SimAdMode mode);

class SimAdNetwork : public AdService {
 public:
  /// One call made to the network, in order, for the state dump's `ads` section. isAvailable is
  /// recorded only when its answer for that placement differs from the previous answer (the first poll
  /// is always recorded), so a screen that polls every frame leaves a readable record; `answer` holds
  /// the answer of a recorded isAvailable and is empty for every other operation.
  struct Call {
    std::string operation;  ///< "initialise", "cache", "show", "hide", "isAvailable", "setListener".
    std::string placement;  ///< Empty for initialise and setListener.
    std::optional<bool> answer;
    friend bool operator==(const Call&, const Call&) = default;
  };

  static constexpr double kBannerLoadSeconds = 0.5;
  static constexpr double kFullScreenLoadSeconds = 1.0;
  static constexpr double kRewardCountdownSeconds = 3.0;
  static constexpr float kDesignWidth = 768.f;
  static constexpr float kDesignHeight = 1024.f;
  static constexpr float kBannerHeight = 120.f;
  static constexpr float kCloseSize = 60.f;
  static constexpr float kCloseMargin = 18.f;
  /// The director's overlay layer the ads draw in.
  static constexpr int kOverlayLayer = 0;
  /// What the rewarded video grants.
  static constexpr const char* kRewardName = "coins";
  static constexpr double kRewardAmount = 1.0;

  explicit SimAdNetwork(SimAdMode mode = SimAdMode::Sim);
  /// Detaches from the director if attached.
  ~SimAdNetwork() override;
  SimAdNetwork(const SimAdNetwork&) = delete;
  SimAdNetwork& operator=(const SimAdNetwork&) = delete;

  // ---- AdService --------------------------------------------------------------------------------------
  void initialise() override;
  void cache(const std::string& placement) override;
  void show(const std::string& placement) override;
  void hide(const std::string& placement) override;
  /// Loaded and, for a full-screen placement, no full-screen ad on screen.
  [[nodiscard]] bool isAvailable(const std::string& placement) override;
  void setListener(AdListener* listener) override;

  // ---- Clock and drawing ------------------------------------------------------------------------------
  /// Hooks the network into the director: an application-wide per-frame timer that calls advance(dt),
  /// and the overlay drawer that calls drawOverlay(). Calling it again changes nothing.
  void attach();
  /// Undoes attach() and drops the cached text textures. Call before the graphics device goes away.
  void detach();
  [[nodiscard]] bool attached() const { return attached_; }
  /// Advances the network's clock by dt seconds of game time: loads, then the rewarded countdown, then
  /// the events these produced. Called once per frame by attach()'s timer, or by hand.
  void advance(double dt);
  /// Draws the banner and the full-screen ad over everything (design units).
  void drawOverlay(eng::Renderer& r);

  // ---- Input ------------------------------------------------------------------------------------------
  /// Offers one touch event (design units, origin bottom left) to the ads before the game. Returns true
  /// when it is taken: every event while a full-screen ad is up (a press and release on the close
  /// control closes it), and every event of a touch that began inside the banner strip while the banner
  /// was on screen.
  bool handleTouch(eng::EventDispatcher::TouchPhase phase, eng::Vec2 designPoint);
  /// Offers a key release (engine codes) to the ads before the game. While a full-screen ad covers the
  /// game the back key is the ad's, as on a phone: it closes a closable ad (a rewarded video only once its
  /// countdown has granted the reward) and never reaches the game. True when taken.
  bool handleKey(int keyCode);

  // ---- Replay / test controls -------------------------------------------------------------------------
  /// The rewarded video on screen grants its reward now (its countdown ends). False when no rewarded
  /// video is on screen or its reward was already granted.
  bool grantReward();
  /// Closes the full-screen ad on screen (about-to-dismiss, then dismissed). False when none is up.
  bool closeFullScreen();
  /// The close control of the full-screen ad on screen, or nullopt.
  [[nodiscard]] std::optional<eng::Rect> closeControlRect() const;
  /// The banner strip while the banner is on screen, or nullopt.
  [[nodiscard]] std::optional<eng::Rect> bannerRect() const;

  // ---- State ------------------------------------------------------------------------------------------
  [[nodiscard]] SimAdMode mode() const { return mode_; }
  /// Loaded and not consumed (a full-screen ad on screen is consumed).
  [[nodiscard]] bool isLoaded(std::string_view placement) const;
  [[nodiscard]] bool bannerVisible() const { return bannerVisible_; }
  /// The full-screen placement on screen ("gameover" or "rewarded"), or empty.
  [[nodiscard]] const std::string& fullScreenShowing() const { return showing_; }
  /// Seconds of the rewarded countdown left (0 once granted or when no rewarded video is up).
  [[nodiscard]] double rewardSecondsLeft() const;
  [[nodiscard]] bool rewardGranted() const { return rewardGranted_; }
  /// The recent calls, oldest first (a window of RecentRecord's size), and how many there were.
  [[nodiscard]] const std::vector<Call>& calls() const { return calls_.recent(); }
  [[nodiscard]] std::uint64_t callCount() const { return calls_.count(); }
  void clearCalls();

 private:
  enum class Load { Idle, Loading, Loaded };
  struct Slot {
    std::string name;
    Load load = Load::Idle;
    double elapsed = 0;
    bool skipNextAdvance = false;  // cached during a scheduler advance that has not reached us yet
    bool announce = false;         // Instant: ad received still to be sent
    std::optional<bool> lastAnswer;
  };
  enum class EventKind { Received, WillPresent, WillDismiss, Dismissed, Reward };
  struct Pending {
    EventKind kind;
    std::string placement;
  };

  Slot* slot(std::string_view placement);
  const Slot* slot(std::string_view placement) const;
  [[nodiscard]] static bool isFullScreen(std::string_view placement);
  [[nodiscard]] static double loadSeconds(std::string_view placement);
  void record(const char* operation, std::string placement, std::optional<bool> answer = std::nullopt);
  void deliver(const std::vector<Pending>& events);
  void grantNow(std::vector<Pending>& events);
  [[nodiscard]] bool startsAfterNextAdvance() const;

  // Drawing helpers (design units).
  void drawBanner(eng::Renderer& r);
  void drawInterstitial(eng::Renderer& r);
  void drawRewarded(eng::Renderer& r);
  void drawCloseControl(eng::Renderer& r);
  void drawText(eng::Renderer& r, const std::string& text, float size, eng::Vec2 at, eng::Vec2 anchor,
                eng::Color4B color);
  eng::Texture* text(const std::string& text, float size);

  SimAdMode mode_;
  AdListener* listener_ = nullptr;
  std::array<Slot, 3> slots_;
  bool bannerVisible_ = false;
  std::string showing_;
  double shownFor_ = 0;  // game time the full-screen ad has been up
  bool shownSkipNextAdvance_ = false;
  bool rewardGranted_ = false;
  bool touchOwned_ = false;
  bool closePressed_ = false;
  bool attached_ = false;
  std::uint64_t lastAdvanceTick_ = ~std::uint64_t{0};
  eng::RecentRecord<Call> calls_;
  eng::GraphicsDevice* textDevice_ = nullptr;
  std::map<std::string, eng::RefPtr<eng::Texture>> texts_;
};
