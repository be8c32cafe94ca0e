#pragma once
// ScrollView: a vertical scrolling window onto a taller content node (the inner container). Its content
// size is the view rectangle; its anchor defaults to the lower-left corner and is used for positioning
// (the position is the view's lower-left corner). It clips its children to the view rectangle and opens
// at the top of its content. A drag scrolls with inertia once released and, with bounce on, may overscroll
// (with resistance) and springs back to the end it passed. Physics step in update() through the scheduler
// while the content moves, so a fixed-step run is deterministic.
//
// Touches: the view's own swallowing listener claims touches inside its rectangle that no widget above
// took. Widgets inside (Button) claim their own touches and forward every phase here; once the finger
// travels more than kTakeOverDistance the view takes the touch over and the widget cancels. A view whose
// content fits never scrolls and never takes a touch over.
//
// Children added through the ScrollView (addChild, removeChild...) go to the inner container, which the
// view owns; code holding a plain Node* sees the container as the only content child. The container is at
// least the view's size in each direction.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/touch.h"
#include "engine/core/wheel.h"

namespace eng {

class ScrollView : public Node {
 public:
  enum class Direction { None, Vertical };
  /// Design units the finger must travel before the view takes the touch over.
  static constexpr float kTakeOverDistance = 8.f;
  /// Design units one wheel notch scrolls, unless setWheelStep says otherwise.
  static constexpr float kWheelStep = 48.f;

  ScrollView();
  /// A view (autoreleased): vertical, bounce on, touch on, scroll bar on; size (0, 0) until set.
  static ScrollView* create();
  [[nodiscard]] std::string className() const override { return "ScrollView"; }

  // ---- Configuration --------------------------------------------------------------------------------
  /// Vertical scrolls; None keeps the content still.
  void setDirection(Direction d);
  [[nodiscard]] Direction getDirection() const { return direction_; }
  /// With bounce the content may be pulled past its ends and springs back; without, it stops at them.
  void setBounceEnabled(bool on) { bounce_ = on; }
  /// How far one wheel notch takes the content (a grid's row, say). A notch glides there, easing out; notches
  /// during a glide add up; past an end the content overshoots a little and springs back when bounce is on.
  void setWheelStep(float units) { wheelStep_ = units; }
  [[nodiscard]] float wheelStep() const { return wheelStep_; }
  [[nodiscard]] bool isBounceEnabled() const { return bounce_; }
  /// Off: the view claims no touch and ignores the touches its widgets forward.
  void setTouchEnabled(bool on);
  [[nodiscard]] bool isTouchEnabled() const { return touchEnabled_; }
  void setScrollBarEnabled(bool on);
  [[nodiscard]] bool isScrollBarEnabled() const { return barEnabled_; }
  /// 0..255; 0 hides the bar.
  void setScrollBarOpacity(std::uint8_t o);
  [[nodiscard]] std::uint8_t getScrollBarOpacity() const { return barOpacity_; }

  /// The view rectangle in design units; puts the content back at its top.
  void setContentSize(Size s) override;
  /// The scroll content's size (grown to at least the view's); puts the content at its top.
  void setInnerContainerSize(Size s);
  [[nodiscard]] Size getInnerContainerSize() const;
  /// The node holding the content; owned by the view, valid while the view lives.
  [[nodiscard]] Node* getInnerContainer() const { return inner_; }
  /// The inner container's lower-left corner in the view's space (y = view height − content height at
  /// the top, 0 at the bottom).
  [[nodiscard]] Vec2 getInnerContainerPosition() const;

  // ---- Content (forwarded to the inner container) ---------------------------------------------------
  void addChild(Node* child, int localZ = 0, int tag = kInvalidTag);
  void removeChild(Node* child);
  void removeAllChildren();
  [[nodiscard]] Node* getChildByTag(int tag) const;
  [[nodiscard]] Node* getChildByName(const std::string& name) const;

  // ---- Scrolling ------------------------------------------------------------------------------------
  /// Moves the content up by dy design units (negative: down), as a finger dragging up would; clamped to
  /// the ends, no bounce; stops any fling. This is what the mouse wheel calls.
  void scrollBy(float dy);
  /// Shows the top of the content at once.
  void jumpToTop();
  /// Shows the bottom of the content at once.
  void jumpToBottom();
  /// True when the content is taller than the view and the direction is vertical.
  [[nodiscard]] bool isScrollable() const;
  /// True while a finger drags the content (the view has taken the touch over).
  [[nodiscard]] bool isDragging() const { return dragging_; }
  /// True while the content coasts or springs back after a release.
  [[nodiscard]] bool isMoving() const { return moving_; }
  /// The fling speed in design units per second (positive: content moving up).
  [[nodiscard]] float velocity() const { return velocity_; }

  // ---- Touches forwarded by widgets inside ------------------------------------------------------------
  /// A widget inside claimed a touch.
  void childTouchBegan(Touch& t);
  /// Returns true once the view has taken the touch over (the widget must cancel).
  bool childTouchMoved(Touch& t);
  /// Returns true when the view had taken the touch over by its end (the widget must not act).
  bool childTouchEnded(Touch& t);
  void childTouchCancelled(Touch& t);

  // ---- Hit testing -----------------------------------------------------------------------------------
  /// True when a world (design) point lies in the view's clip rectangle.
  [[nodiscard]] bool containsWorldPoint(Vec2 world) const;
  /// True when a wheel turn at a world point is this view's: running, visible, touch on, scrollable and
  /// the point in its clip rectangle.
  [[nodiscard]] bool takesWheelAt(Vec2 world) const;
  /// The top-most view under `root` that takes the wheel at a world point (draw order), or null.
  [[nodiscard]] static ScrollView* scrollViewAt(Node* root, Vec2 world);

  [[nodiscard]] bool clipsChildren() const override { return true; }
  [[nodiscard]] Rect clipRect() const override;
  void update(float dt) override;
  void onExit() override;

 private:
  struct Sample {
    double time;
    float dy;
  };

  void beginTracking();
  bool trackMove(Touch& t);
  bool endTracking(Touch& t, bool cancelled);
  void dragBy(float dy);
  void settle();
  void stopMotion();
  void glideBy(float dy);
  void glide(float dt);
  void placeAtTop();
  void layoutBar();
  [[nodiscard]] float minY() const;
  [[nodiscard]] float maxY() const { return 0.f; }
  [[nodiscard]] float maxOverscroll() const;
  void setY(float y);

  Node* inner_ = nullptr;  // child, retained as one
  Node* bar_ = nullptr;    // child drawn over the content
  Size requestedInner_;
  std::shared_ptr<TouchListener> listener_;
  std::shared_ptr<WheelListener> wheel_;
  Direction direction_ = Direction::Vertical;
  bool bounce_ = true;
  bool touchEnabled_ = true;
  bool barEnabled_ = true;
  std::uint8_t barOpacity_ = 100;
  bool tracking_ = false;
  bool dragging_ = false;
  bool moving_ = false;
  float velocity_ = 0.f;
  float wheelStep_ = kWheelStep;
  bool gliding_ = false;  // a wheel glide towards glideTo_ runs
  float glideTo_ = 0.f;
  std::vector<Sample> samples_;
  std::uint64_t childBeganFrame_ = UINT64_MAX;  // when and where a widget last began a touch here
  Vec2 childBeganAt_;
};

}  // namespace eng
