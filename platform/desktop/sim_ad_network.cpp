/*
 * Simulates the life of ads for three placements, each with a slot that moves from Idle to Loaded,
 * through Loading unless the mode is Instant. cache() starts a load, advance() runs the clock that
 * finishes it, and show() puts up the banner or uses up a full-screen ad, which closeFullScreen()
 * ends. Events go out through deliver() after the state has changed, because a listener may call
 * straight back in. attach() ties advance() to the director's scheduler and the drawing to its
 * overlays; unattached, the clock is advanced by hand. The pictures are built from rectangles and
 * cached text textures, and read the same state.
 */
#include "platform/desktop/sim_ad_network.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/picture_changes.h"

namespace {

constexpr const char* kTimerKey = "sim-ad-network";
constexpr const char* kFont = "MONTSERRAT-SEMIBOLD.TTF";
// Same tolerance as the engine's timers: a 1.0 s load completes on exactly the 60th frame.
constexpr double kEpsilon = 1e-6;

using eng::Color4B;

eng::Affine translate(float x, float y) {
  eng::Affine a;
  a.tx = x;
  a.ty = y;
  return a;
}

void box(eng::Renderer& r, float x, float y, float w, float h, Color4B c) { r.fillRect(translate(x, y), {w, h}, c); }

// The side bars stop short of the top and bottom ones, so no corner is painted twice; with a
// translucent colour the overlap would show.
void frame(eng::Renderer& r, float x, float y, float w, float h, float t, Color4B c) {
  box(r, x, y, w, t, c);
  box(r, x, y + h - t, w, t, c);
  box(r, x, y + t, t, h - 2 * t, c);
  box(r, x + w - t, y + t, t, h - 2 * t, c);
}

// `f` must lie in 0..1 for the result to fit a byte. The subtraction is done in int, so mixing
// downwards works: 64 to 14 at 0.5 gives 39.
std::uint8_t mix(std::uint8_t a, std::uint8_t b, float f) {
  return static_cast<std::uint8_t>(std::lround(a + (b - a) * f));
}

// A vertical gradient as bands: cheap, and no renderer support needed.
void gradient(eng::Renderer& r, float x, float y, float w, float h, Color4B bottom, Color4B top, int bands) {
  const float bh = h / static_cast<float>(bands);
  for (int i = 0; i < bands; ++i) {
    // Dividing by bands - 1 makes the last band exactly the top colour: with 32 bands, band 31
    // gives f = 1. A single band takes the bottom colour and avoids dividing by zero.
    const float f = bands > 1 ? static_cast<float>(i) / static_cast<float>(bands - 1) : 0.f;
    // Each band is half a unit taller than its share, so the next one overlaps it and no seam
    // shows between them.
    box(r, x, y + bh * static_cast<float>(i), w, bh + 0.5f,
        {mix(bottom.r, top.r, f), mix(bottom.g, top.g, f), mix(bottom.b, top.b, f), mix(bottom.a, top.a, f)});
  }
}

// The game's own palette, so the advertised "Pro" version looks like a sibling of it.
constexpr Color4B kMarble[] = {
    {236, 72, 88, 255}, {255, 196, 48, 255}, {40, 196, 170, 255}, {80, 132, 240, 255}, {170, 96, 230, 255}};

// A disc from one-unit strips: the renderer has rectangles only.
void disc(eng::Renderer& r, float cx, float cy, float radius, Color4B c) {
  for (float y = -radius; y < radius; y += 1.f) {
    const float mid = y + 0.5f;
    // The width is taken at the strip's middle. For a fractional radius the last middle can lie
    // outside the circle (radius 2.2 ends at 2.3); the clamp keeps the square root from going
    // negative and the strip is skipped.
    const float half = std::sqrt(std::max(0.f, radius * radius - mid * mid));
    if (half > 0.f) box(r, std::round(cx - half), cy + y, std::round(2 * half), 1.f, c);
  }
}

// Three quarters of each colour channel, rounded down (236 becomes 177); alpha is kept.
Color4B darker(Color4B c) {
  return {static_cast<std::uint8_t>(c.r * 3 / 4), static_cast<std::uint8_t>(c.g * 3 / 4),
          static_cast<std::uint8_t>(c.b * 3 / 4), c.a};
}

// The lighter disc is 2 smaller and sits 1 higher, so the dark one shows as a rim 3 thick below
// and 1 thick above, like shading. The small translucent disc is the highlight at the upper left.
void marble(eng::Renderer& r, float cx, float cy, float radius, Color4B c) {
  disc(r, cx, cy, radius, darker(c));
  disc(r, cx, cy + 1, radius - 2, c);
  disc(r, cx - radius * 0.35f, cy + radius * 0.38f, radius * 0.22f, {255, 255, 255, 120});
}

// A glass tube with marbles (colour indexes into kMarble, bottom first).
void tube(eng::Renderer& r, float x, float y, float w, float h, std::initializer_list<int> balls) {
  box(r, x, y, w, h, {255, 255, 255, 40});
  frame(r, x, y, w, h, 3, {255, 255, 255, 110});
  box(r, x + 6, y + 6, 4, h - 12, {255, 255, 255, 60});  // glint on the glass
  // Leaves 7 units on either side of a marble, with 4 between marbles. A tube 84 wide holds
  // marbles of 70, so four end at 7 + 3 * 74 + 70 = 299, inside its height of 304. Nothing clips
  // them: the caller picks a height that fits.
  const float ball = w - 14;
  float by = y + 7;
  for (int c : balls) {
    marble(r, x + w / 2, by + ball / 2, ball / 2, kMarble[c]);
    by += ball + 4;
  }
}

}  // namespace

// Exact, case-sensitive match; other text gives nullopt, leaving the choice of a default to the
// caller.
std::optional<SimAdMode> parseSimAdMode(std::string_view text) {
  if (text == "off") return SimAdMode::Off;
  if (text == "sim") return SimAdMode::Sim;
  if (text == "instant") return SimAdMode::Instant;
  return std::nullopt;
}

const char* simAdModeName(SimAdMode mode) {
  switch (mode) {
    case SimAdMode::Off: return "off";
    case SimAdMode::Sim: return "sim";
    case SimAdMode::Instant: return "instant";
  }
  // Reached only by a value outside the enum.
  return "sim";
}

// The names set here are the ones slot() finds. Their order is also the order in which advance()
// reports loads finishing in the same step.
SimAdNetwork::SimAdNetwork(SimAdMode mode) : mode_(mode) {
  slots_[0].name = placement::Home;
  slots_[1].name = placement::GameOver;
  slots_[2].name = placement::Rewarded;
}

SimAdNetwork::~SimAdNetwork() { detach(); }

// ---- Bookkeeping ----------------------------------------------------------------------------------------

SimAdNetwork::Slot* SimAdNetwork::slot(std::string_view placement) {
  for (Slot& s : slots_)
    if (s.name == placement) return &s;
  // An unknown placement has no slot; cache() and show() record the call and then do nothing.
  return nullptr;
}

const SimAdNetwork::Slot* SimAdNetwork::slot(std::string_view placement) const {
  for (const Slot& s : slots_)
    if (s.name == placement) return &s;
  return nullptr;
}

// Everything but Home counts as full screen, unknown names too, so callers look up the slot as
// well.
bool SimAdNetwork::isFullScreen(std::string_view placement) { return placement != placement::Home; }

double SimAdNetwork::loadSeconds(std::string_view placement) {
  return isFullScreen(placement) ? kFullScreenLoadSeconds : kBannerLoadSeconds;
}

void SimAdNetwork::record(const char* operation, std::string placement, std::optional<bool> answer) {
  calls_.push({operation, std::move(placement), answer});
}

void SimAdNetwork::clearCalls() {
  calls_.clear();
  // With the last answers forgotten, the next isAvailable() is recorded even if its answer has not
  // changed.
  for (Slot& s : slots_) s.lastAnswer.reset();
}

bool SimAdNetwork::startsAfterNextAdvance() const {
  // Only our own timer is tied to the scheduler; a network advanced by hand counts every call.
  if (!attached_) return false;
  const eng::Scheduler& s = eng::Director::getInstance()->getScheduler();
  // True while a scheduler pass is under way and our timer has not yet run in it. That coming
  // advance carries a dt from before the call, so counting it would end the load or countdown a
  // frame early.
  return s.isUpdating() && s.tick() != lastAdvanceTick_;
}

// ---- AdService --------------------------------------------------------------------------------------------

void SimAdNetwork::initialise() { record("initialise", ""); }

void SimAdNetwork::cache(const std::string& placement) {
  record("cache", placement);
  Slot* s = slot(placement);
  if (!s || mode_ == SimAdMode::Off || s->load != Load::Idle) return;  // loading or loaded already
  if (mode_ == SimAdMode::Instant) {
    // Available at once, so the caller may show it before the Received event goes out.
    s->load = Load::Loaded;
    s->announce = true;  // sent at the next advance, not from inside the caller
    return;
  }
  s->load = Load::Loading;
  s->elapsed = 0;
  // Decided at the moment of the call; a load started from an event inside advance() gets no skip,
  // as that pass has already noted its tick.
  s->skipNextAdvance = startsAfterNextAdvance();
}

void SimAdNetwork::show(const std::string& placement) {
  record("show", placement);
  Slot* s = slot(placement);
  // Showing something not loaded does nothing and sends no event.
  if (!s || s->load != Load::Loaded) return;
  // The banner's slot stays Loaded, so it can be hidden and shown again without another cache().
  // It sends no presentation events.
  if (!isFullScreen(placement)) {
    bannerVisible_ = true;
    eng::overlayChanged();
    return;
  }
  // One full-screen ad at a time. Returning before the slot is consumed keeps the second ad loaded
  // for later.
  if (!showing_.empty()) return;
  s->load = Load::Idle;  // consumed
  showing_ = s->name;
  shownFor_ = 0;
  eng::overlayChanged();
  shownSkipNextAdvance_ = startsAfterNextAdvance();
  rewardGranted_ = false;
  closePressed_ = false;
  // Sent last, when the slot is Idle again, so a listener can already cache the next ad from this
  // event.
  deliver({{EventKind::WillPresent, showing_}});
}

void SimAdNetwork::hide(const std::string& placement) {
  record("hide", placement);
  // Takes down the banner alone; a full-screen ad ends through closeFullScreen().
  if (placement == placement::Home && bannerVisible_) {
    bannerVisible_ = false;
    eng::overlayChanged();
  }
}

bool SimAdNetwork::isAvailable(const std::string& placement) {
  Slot* s = slot(placement);
  // A full-screen ad is not available while another is up, even if loaded. The banner stays
  // available while it is visible.
  const bool answer = s && s->load == Load::Loaded && (!isFullScreen(placement) || showing_.empty());
  if (!s) {
    record("isAvailable", placement, answer);
  } else if (s->lastAnswer != answer) {
    // Games poll this, so a known placement is recorded only when its answer changes: false,
    // false, true leaves two records.
    s->lastAnswer = answer;
    record("isAvailable", placement, answer);
  }
  return answer;
}

void SimAdNetwork::setListener(AdListener* listener) {
  record("setListener", "");
  // Held as a plain pointer, so the listener must outlive its use here or be replaced first; null
  // stops the events.
  listener_ = listener;
}

// ---- Clock ------------------------------------------------------------------------------------------------

void SimAdNetwork::attach() {
  if (attached_) return;
  attached_ = true;
  eng::Director* d = eng::Director::getInstance();
  // Both callbacks capture `this`, so detach() has to run before the object goes, which the
  // destructor sees to.
  d->getScheduler().schedule(
      nullptr, [this](float dt) { advance(dt); }, 0, kTimerKey);
  d->setOverlayDrawer(kOverlayLayer, [this](eng::Renderer& r) { drawOverlay(r); });
}

void SimAdNetwork::detach() {
  if (attached_) {
    eng::Director* d = eng::Director::getInstance();
    // Must name the same null target and key that attach() scheduled with.
    d->getScheduler().unschedule(nullptr, kTimerKey);
    d->setOverlayDrawer(kOverlayLayer, nullptr);
    attached_ = false;
  }
  // Done even when not attached, since text() fills the cache without checking for that.
  texts_.clear();
  textDevice_ = nullptr;
}

void SimAdNetwork::advance(double dt) {
  const eng::Scheduler& sched = eng::Director::getInstance()->getScheduler();
  // Noted before any event goes out, so that calls made by listeners see this pass as already
  // counted.
  if (attached_ && sched.isUpdating()) lastAdvanceTick_ = sched.tick();
  // Collected here and sent after the state is settled: a listener may call cache() or show(),
  // which change the slots this loop is walking.
  std::vector<Pending> events;
  for (Slot& s : slots_) {
    if (s.announce) {
      s.announce = false;
      events.push_back({EventKind::Received, s.name});
    }
    if (s.load != Load::Loading) continue;
    // Drops the one advance whose dt began before the load did.
    if (s.skipNextAdvance) {
      s.skipNextAdvance = false;
      continue;
    }
    s.elapsed += dt;
    if (s.elapsed + kEpsilon >= loadSeconds(s.name)) {
      s.load = Load::Loaded;
      events.push_back({EventKind::Received, s.name});
    }
  }
  if (!showing_.empty()) {
    eng::overlayChanged();  // the video plays, its countdown runs
    if (shownSkipNextAdvance_) {
      shownSkipNextAdvance_ = false;
    } else {
      shownFor_ += dt;
      // The flag makes the reward come once per showing, however long the ad stays up or however
      // large dt is.
      if (showing_ == placement::Rewarded && !rewardGranted_ && shownFor_ + kEpsilon >= kRewardCountdownSeconds)
        grantNow(events);
    }
  }
  deliver(events);
}

// Shared by the countdown and grantReward(). The flag is set before the event is sent, so asking
// again from the handler is refused.
void SimAdNetwork::grantNow(std::vector<Pending>& events) {
  rewardGranted_ = true;
  eng::overlayChanged();
  events.push_back({EventKind::Reward, placement::Rewarded});
}

void SimAdNetwork::deliver(const std::vector<Pending>& events) {
  for (const Pending& e : events) {
    // Read afresh each time: a handler may have set a new listener, and the old one gets nothing more.
    AdListener* l = listener_;
    // With no listener the event is dropped, not kept for a later one.
    if (!l) continue;
    switch (e.kind) {
      case EventKind::Received: l->onAdReceived(e.placement); break;
      case EventKind::WillPresent: l->onFullScreenAdWillPresent(e.placement); break;
      case EventKind::WillDismiss: l->onFullScreenAdWillDismiss(e.placement); break;
      case EventKind::Dismissed: l->onFullScreenAdDismissed(e.placement); break;
      case EventKind::Reward: l->onRewardGranted(e.placement, kRewardName, kRewardAmount); break;
    }
  }
}

// ---- Controls ---------------------------------------------------------------------------------------------

bool SimAdNetwork::grantReward() {
  if (showing_ != placement::Rewarded || rewardGranted_) return false;
  std::vector<Pending> events;
  grantNow(events);
  deliver(events);
  return true;
}

bool SimAdNetwork::closeFullScreen() {
  if (showing_.empty()) return false;
  // Emptied before the events, so a listener may show another loaded ad from inside them; the name
  // is kept aside because the events still need it.
  const std::string closed = std::exchange(showing_, std::string());
  shownFor_ = 0;
  eng::overlayChanged();
  closePressed_ = false;
  // State first: the listener re-caches from inside these events.
  deliver({{EventKind::WillDismiss, closed}, {EventKind::Dismissed, closed}});
  return true;
}

std::optional<eng::Rect> SimAdNetwork::closeControlRect() const {
  if (showing_.empty()) return std::nullopt;
  // Top centre: over the screens' header plates, where no game control lies beneath, so a quick second
  // click after the ad has gone cannot start anything.
  return eng::Rect((kDesignWidth - kCloseSize) / 2, kDesignHeight - kCloseMargin - kCloseSize, kCloseSize, kCloseSize);
}

std::optional<eng::Rect> SimAdNetwork::bannerRect() const {
  if (!bannerVisible_) return std::nullopt;
  return eng::Rect(0, 0, kDesignWidth, kBannerHeight);
}

bool SimAdNetwork::handleTouch(eng::EventDispatcher::TouchPhase phase, eng::Vec2 p) {
  using Phase = eng::EventDispatcher::TouchPhase;
  // Read before any closing, since it is nullopt once the ad is down.
  const auto close = closeControlRect();
  if (phase == Phase::Began) {
    touchOwned_ = false;
    closePressed_ = false;
    if (!showing_.empty()) {
      // Remembers that the touch began on an ad, so its later moves and its release stay with the
      // ad even if the finger leaves the banner.
      touchOwned_ = true;
      closePressed_ = close && close->containsPoint(p);
      return true;
    }
    if (const auto banner = bannerRect(); banner && banner->containsPoint(p)) {
      touchOwned_ = true;
      return true;
    }
    return false;
  }
  // Worked out before closeFullScreen() runs, so the release that closes the ad is still reported
  // as taken. A touch begun in the game is also taken from the moment a full-screen ad is up.
  const bool taken = touchOwned_ || !showing_.empty();
  if (phase == Phase::Moved) return taken;
  // Needs both the press and the release on the control; a touch that ends in another phase closes
  // nothing.
  const bool closeNow = phase == Phase::Ended && closePressed_ && close && close->containsPoint(p);
  touchOwned_ = false;
  closePressed_ = false;
  if (closeNow) closeFullScreen();
  return taken;
}

bool SimAdNetwork::handleKey(int keyCode) {
  // One return for two cases: nothing showing lets the key through, while an ad swallows keys
  // other than back.
  if (showing_.empty() || keyCode != eng::kKeyBack) return !showing_.empty();
  if (showing_ == placement::Rewarded && !rewardGranted_) return true;  // not closable yet
  closeFullScreen();
  return true;
}

// ---- State ------------------------------------------------------------------------------------------------

bool SimAdNetwork::isLoaded(std::string_view placement) const {
  // Unlike isAvailable(), this records nothing and ignores an ad already on screen.
  const Slot* s = slot(placement);
  return s && s->load == Load::Loaded;
}

double SimAdNetwork::rewardSecondsLeft() const {
  if (showing_ != placement::Rewarded || rewardGranted_) return 0;
  // Clamped because shownFor_ may run past the countdown.
  return std::max(0.0, kRewardCountdownSeconds - shownFor_);
}

// ---- Drawing ----------------------------------------------------------------------------------------------

eng::Texture* SimAdNetwork::text(const std::string& s, float size) {
  eng::GraphicsDevice* g = eng::Director::getInstance()->graphics();
  if (!g) return nullptr;
  // Cached textures belong to the old device and cannot be reused with a new one.
  if (g != textDevice_) {
    texts_.clear();
    textDevice_ = g;
  }
  // Size is part of the key, so "Ad" at 14 and at 18 are separate textures.
  const std::string key = std::to_string(size) + '\n' + s;
  if (auto it = texts_.find(key); it != texts_.end()) return it->second.get();
  eng::TextStyle style;
  style.font = kFont;
  style.size = size;
  eng::RefPtr<eng::Texture> t = g->renderText(s, style);
  eng::Texture* raw = t.get();
  // A null result is cached as well, so a failed text is not tried again until the cache is
  // cleared. The raw pointer is taken before the move and lives as long as the entry.
  texts_.emplace(key, std::move(t));
  return raw;
}

void SimAdNetwork::drawText(eng::Renderer& r, const std::string& s, float size, eng::Vec2 at, eng::Vec2 anchor,
                            Color4B color) {
  eng::Texture* t = text(s, size);
  if (!t || t->empty()) return;
  const auto w = static_cast<float>(t->width());
  const auto h = static_cast<float>(t->height());
  // The anchor is the fraction of the text that sits on `at`, and the corner is rounded to whole
  // units: centred on 384, a text 101 wide starts at 333.5, rounded to 334.
  r.drawTexture(*t, translate(std::round(at.x - anchor.x * w), std::round(at.y - anchor.y * h)), {w, h}, color,
                eng::BlendMode::Alpha);
}

void SimAdNetwork::drawOverlay(eng::Renderer& r) {
  if (bannerVisible_) drawBanner(r);
  // Drawn after the banner, so a full-screen ad covers it.
  if (showing_ == placement::GameOver) drawInterstitial(r);
  if (showing_ == placement::Rewarded) drawRewarded(r);
}

void SimAdNetwork::drawBanner(eng::Renderer& r) {
  box(r, 0, 0, kDesignWidth, kBannerHeight, {246, 247, 251, 255});
  box(r, 0, kBannerHeight - 2, kDesignWidth, 2, {206, 210, 222, 255});
  // App icon: a small tube of marbles on the game's purple.
  box(r, 16, 14, 92, 92, {82, 56, 168, 255});
  box(r, 20, 18, 84, 84, {104, 74, 204, 255});
  tube(r, 46, 20, 32, 80, {0, 1, 2});
  drawText(r, "Marble Sort Pro", 30, {124, 62}, {0, 0}, {28, 32, 44, 255});
  drawText(r, "Sponsored \xC2\xB7 500 relaxing levels", 19, {125, 28}, {0, 0}, {104, 110, 126, 255});
  // The button is only a picture: handleTouch() swallows a touch here with the rest of the banner.
  box(r, 566, 30, 176, 60, {26, 160, 96, 255});
  box(r, 566, 30, 176, 5, {18, 124, 74, 255});
  drawText(r, "INSTALL", 24, {654, 61}, {0.5f, 0.5f}, {255, 255, 255, 255});
  box(r, kDesignWidth - 34, kBannerHeight - 24, 34, 22, {250, 190, 40, 255});
  drawText(r, "Ad", 14, {kDesignWidth - 17, kBannerHeight - 13}, {0.5f, 0.5f}, {40, 30, 0, 255});
}

void SimAdNetwork::drawCloseControl(eng::Renderer& r) {
  // Drawn from the rectangle that handleTouch() tests, so picture and touch area cannot drift
  // apart.
  const auto c = closeControlRect();
  if (!c) return;
  box(r, c->origin.x, c->origin.y, c->size.width, c->size.height, {16, 16, 24, 215});
  frame(r, c->origin.x, c->origin.y, c->size.width, c->size.height, 3, {235, 235, 245, 255});
  drawText(r, "X", 32, {c->origin.x + c->size.width / 2, c->origin.y + c->size.height / 2}, {0.5f, 0.5f},
           {255, 255, 255, 255});
}

void SimAdNetwork::drawInterstitial(eng::Renderer& r) {
  gradient(r, 0, 0, kDesignWidth, kDesignHeight, {14, 12, 34, 255}, {64, 40, 132, 255}, 32);
  // Hero art: a board half sorted.
  box(r, 84, 392, 600, 420, {255, 255, 255, 20});
  frame(r, 84, 392, 600, 420, 2, {255, 255, 255, 60});
  // The tubes are 84 wide with gaps of 40, running from 156 to 612 and so centred on 384 like the
  // panel behind them.
  tube(r, 156, 440, 84, 304, {0, 0, 1, 3});
  tube(r, 280, 440, 84, 304, {1, 3, 3});
  tube(r, 404, 440, 84, 304, {0, 1});
  tube(r, 528, 440, 84, 304, {2, 2, 2, 2});
  drawText(r, "Marble Sort Pro", 58, {384, 304}, {0.5f, 0.5f}, {255, 255, 255, 255});
  drawText(r, "Sort the marbles. Relax. Repeat.", 28, {384, 244}, {0.5f, 0.5f}, {204, 200, 240, 255});
  box(r, 184, 110, 400, 92, {26, 170, 100, 255});
  box(r, 184, 110, 400, 7, {16, 128, 74, 255});
  drawText(r, "PLAY FREE", 38, {384, 158}, {0.5f, 0.5f}, {255, 255, 255, 255});
  drawText(r, "Sponsored", 20, {384, 60}, {0.5f, 0.5f}, {170, 166, 204, 255});
  box(r, 18, kDesignHeight - 18 - 30, 48, 30, {250, 190, 40, 255});
  drawText(r, "Ad", 18, {42, kDesignHeight - 33}, {0.5f, 0.5f}, {40, 30, 0, 255});
  drawCloseControl(r);
}

void SimAdNetwork::drawRewarded(eng::Renderer& r) {
  box(r, 0, 0, kDesignWidth, kDesignHeight, {10, 14, 28, 255});
  // The "video": tubes with one marble hopping along them as time runs.
  constexpr float videoY = 300, videoH = kDesignHeight - 96 - videoY;
  gradient(r, 0, videoY, kDesignWidth, videoH, {18, 40, 92, 255}, {44, 96, 168, 255}, 28);
  // Five tubes of 70 and four gaps of 40 make 510 units, centred in the frame; the tubes then
  // start 110 apart.
  const float x0 = (kDesignWidth - (5 * 70 + 4 * 40)) / 2;
  tube(r, x0 + 0 * 110, 400, 70, 262, {4, 4, 1});
  tube(r, x0 + 1 * 110, 400, 70, 262, {1, 3});
  tube(r, x0 + 2 * 110, 400, 70, 262, {3, 3, 3, 4});
  tube(r, x0 + 3 * 110, 400, 70, 262, {0, 0, 0, 0});
  tube(r, x0 + 4 * 110, 400, 70, 262, {1});
  // Each 1.5 s the marble makes one arc from above the first tube to above the last, then starts
  // over. At 0.75 s the phase is 0.5 and it is at its highest, 720 + 110 = 830.
  const double phase = std::fmod(shownFor_, 1.5) / 1.5;
  const float hopX = x0 + 7 + static_cast<float>(phase) * 4 * 110;
  const float hopY = 720 + 110 * static_cast<float>(std::sin(phase * 3.14159265358979));
  marble(r, hopX + 28, hopY, 28, kMarble[1]);

  // Progress of the countdown under the video.
  const double progress = rewardGranted_ ? 1.0 : std::min(1.0, shownFor_ / kRewardCountdownSeconds);
  box(r, 0, videoY - 8, kDesignWidth, 8, {255, 255, 255, 50});
  box(r, 0, videoY - 8, static_cast<float>(kDesignWidth * progress), 8, {255, 196, 48, 255});

  // Top bar: badge and countdown.
  box(r, 0, kDesignHeight - 96, kDesignWidth, 96, {0, 0, 0, 150});
  box(r, 18, kDesignHeight - 18 - 30 - 15, 48, 30, {250, 190, 40, 255});
  drawText(r, "Ad", 18, {42, kDesignHeight - 48}, {0.5f, 0.5f}, {40, 30, 0, 255});
  if (rewardGranted_) {
    drawText(r, "Reward granted", 30, {84, kDesignHeight - 48}, {0, 0.5f}, {96, 224, 144, 255});
  } else {
    // Rounds up, so 4.2 s left reads 5 and 0 appears only at the end. The epsilon keeps rounding
    // drift just above 4 from reading 5.
    const int left = static_cast<int>(std::ceil(rewardSecondsLeft() - kEpsilon));
    drawText(r, "Reward in " + std::to_string(std::max(left, 0)) + " s", 30, {84, kDesignHeight - 48}, {0, 0.5f},
             {255, 255, 255, 255});
  }

  drawText(r, "Marble Sort Pro", 48, {384, 222}, {0.5f, 0.5f}, {255, 255, 255, 255});
  drawText(r, rewardGranted_ ? "Thanks for watching!" : "Watch the video to get your reward", 24, {384, 168},
           {0.5f, 0.5f}, {180, 190, 222, 255});
  box(r, 234, 48, 300, 76, {26, 170, 100, 255});
  box(r, 234, 48, 300, 6, {16, 128, 74, 255});
  drawText(r, "INSTALL", 32, {384, 87}, {0.5f, 0.5f}, {255, 255, 255, 255});
  // Drawn last so that it lies over the top bar.
  drawCloseControl(r);
}
