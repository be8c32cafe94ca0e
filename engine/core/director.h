#pragma once
// The director: runs one scene at a time and the frame. Each frame, in this order: deliver the input queued
// since the last frame; advance the scheduler (timers, updates, actions); apply a pending scene change;
// draw; release what the frame autoreleased. Scene changes asked for during a frame happen at its end, so
// no scene is destroyed under the callback that replaced it. Stopping the animation (background) skips
// frames entirely.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "engine/core/action.h"
#include "engine/core/action_manager.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/ref.h"
#include "engine/core/scheduler.h"
#include "engine/core/view.h"

namespace eng {

class Scene;
class GraphicsDevice;
class Renderer;
class SceneWalk;

class Director {
 public:
  static Director* getInstance();
  /// Tears down the running scene and every timer; leaves a fresh director (tests, process end).
  static void reset();

  // ---- View ---------------------------------------------------------------------------------------
  /// The view the game is shown through (owned here); null until a platform or the launch gives one.
  [[nodiscard]] View* view() const { return view_.get(); }
  void setView(std::unique_ptr<View> v) { view_ = std::move(v); }
  /// The window size the game lays itself out against: the view's design size once set, else its size in
  /// pixels; (0, 0) with no view.
  [[nodiscard]] Size getWinSize() const;
  void setGraphics(GraphicsDevice* g) { graphics_ = g; }
  [[nodiscard]] GraphicsDevice* graphics() const { return graphics_; }
  /// The view's viewToDesign and designToView (see view.h); with no view, y turns over 0.
  [[nodiscard]] Vec2 viewToDesign(Vec2 inView) const;
  [[nodiscard]] Vec2 designToView(Vec2 design) const;

  // ---- Scenes -------------------------------------------------------------------------------------
  /// Runs the first scene at once.
  void runWithScene(Scene* s);
  /// Replaces the running scene at the end of the current frame (a transition is a scene too).
  void replaceScene(Scene* s);
  [[nodiscard]] Scene* getRunningScene() const { return running_.get(); }
  [[nodiscard]] Scene* pendingScene() const { return pending_.get(); }
  /// Frames advanced since start.
  [[nodiscard]] std::uint64_t frames() const { return frames_; }
  /// Seconds of game time advanced since start.
  [[nodiscard]] double time() const { return time_; }

  // ---- Frame --------------------------------------------------------------------------------------
  void setAnimationInterval(double seconds) { interval_ = seconds; }
  [[nodiscard]] double getAnimationInterval() const { return interval_; }
  void stopAnimation() {
    animating_ = false;
    dispatcher_.clearQueue();
  }
  void startAnimation() { animating_ = true; }
  [[nodiscard]] bool isAnimating() const { return animating_; }
  void setDisplayStats(bool on) { stats_ = on; }
  [[nodiscard]] bool isDisplayStats() const { return stats_; }
  /// Whether frames are drawn (headless runs may skip drawing unless a screenshot is wanted).
  void setDrawEnabled(bool on) { draw_ = on; }
  [[nodiscard]] bool isDrawEnabled() const { return draw_; }
  /// One frame of dt seconds. Returns false when skipped (animation stopped).
  bool stepFrame(double dt);
  /// Draws the running scene into the graphics device's renderer (used by stepFrame and screenshots).
  void drawScene();

  [[nodiscard]] Scheduler& getScheduler() { return scheduler_; }
  [[nodiscard]] ActionManager& getActionManager() { return actions_; }
  [[nodiscard]] EventDispatcher& getEventDispatcher() { return dispatcher_; }

  /// Called after each drawn frame with the renderer, so overlays (ads, a host's prompt) can draw on top.
  /// Overlays draw in the order of their layer, lowest first; an empty drawer removes the layer's. An
  /// overlay calls overlayChanged() (picture_changes.h) whenever what it draws changes: while it does not,
  /// a renderer that keeps its frames may put the overlay's last draws down again without calling it.
  using OverlayDrawer = std::function<void(Renderer&)>;
  void setOverlayDrawer(int layer, OverlayDrawer d);
  /// Number of nodes in the running tree (statistics).
  [[nodiscard]] std::size_t nodeCount() const;

 private:
  Director();
  ~Director();
  void applyPendingScene();

  std::unique_ptr<View> view_;
  GraphicsDevice* graphics_ = nullptr;
  ActionManager actions_;
  Scheduler scheduler_{actions_};
  EventDispatcher dispatcher_;
  RefPtr<Scene> running_;
  RefPtr<Scene> pending_;
  double interval_ = 1.0 / 60.0;
  bool animating_ = true;
  bool stats_ = false;
  bool draw_ = true;
  std::uint64_t frames_ = 0;
  double time_ = 0;
  std::map<int, OverlayDrawer> overlays_;
  std::unique_ptr<SceneWalk> walk_;  // what drawing a frame works out, kept between frames
};

}  // namespace eng
