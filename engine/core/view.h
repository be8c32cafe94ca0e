#pragma once
// The view: maps the window (its size in pixels, origin top left) to the design frame, and back. The design
// frame is shown on the screen: the whole window, or, once a screen shape is set (a phone's 9:16, say), the
// largest rectangle of that shape that fits the window, centred, the rest of the window being background.
// The design frame fills the screen with exact fit, stretching x and y independently. A touch outside the
// screen is outside the design frame. A backend makes the real window behind it; the factory lets game code
// create "the engine's window-backed view" without knowing the backend.
//
// Three kinds of point meet here: window pixels (origin top left), view points (design units, origin top
// left, as touches are queued) and design points (design units, origin bottom left, as nodes are drawn).
// The director owns the view; the input and the renderer map through the view they are handed.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace eng {

struct ContextAttributes {
  int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 0;
};

/// How the design frame fills the screen: exact fit stretches it to the screen in x and y independently.
enum class FitPolicy { ExactFit };

class View {
 public:
  explicit View(Size pixels) : pixels_(pixels) {}
  virtual ~View() = default;

  using Factory = std::function<std::unique_ptr<View>(const std::string& name)>;
  /// Installed by the backend.
  static void setFactory(Factory f);
  /// Creates a window-backed view named `name`; null when no backend installed a factory.
  static std::unique_ptr<View> create(const std::string& name);
  /// Attributes for the graphics context, set before a view exists.
  static void setContextAttributes(const ContextAttributes& a);
  [[nodiscard]] static ContextAttributes contextAttributes();

  /// Window size in pixels.
  [[nodiscard]] Size pixelSize() const { return pixels_; }
  virtual void setPixelSize(Size s) { pixels_ = s; }
  void setDesignSize(float w, float h, FitPolicy p);
  /// The screen's shape as width / height (9 / 16.f for a tall phone); 0, the default, is the whole window.
  void setScreenAspect(float widthOverHeight) { aspect_ = widthOverHeight > 0 ? widthOverHeight : 0; }
  [[nodiscard]] float screenAspect() const { return aspect_; }
  /// The screen in window pixels (origin top left): the whole window, or the largest rectangle of the
  /// screen's shape that fits it, centred.
  [[nodiscard]] Rect screenRect() const { return screenRectIn(pixels_, aspect_); }
  /// The same rectangle inside any area of that many pixels (a backend's drawable, say).
  [[nodiscard]] static Rect screenRectIn(Size area, float aspect);
  /// True when the window pixel lies on the screen.
  [[nodiscard]] bool isOnScreen(Vec2 px) const;

  /// Shakes the drawn screen for `seconds` from game time `now`: what a phone's vibration motor does,
  /// shown where the device has none. Only the picture moves; touches map as ever.
  void shake(double now, float seconds);
  /// How far the screen is drawn off its place at game time `now`, in window pixels ((0, 0) when still):
  /// a side to side shake of about a hundredth of the screen's width, dying away.
  [[nodiscard]] Vec2 shakeOffset(double now) const;
  /// The shake's shape: so many swings a second, at first so much of the screen's width to either side,
  /// dying away evenly to nothing (for a backend that shakes the window's picture its own way).
  static constexpr double kShakeCyclesPerSecond = 25;
  static constexpr double kShakeWidth = 0.012;
  /// The design size once set; the window's size in pixels before.
  [[nodiscard]] Size designSize() const { return hasDesign_ ? design_ : pixels_; }
  [[nodiscard]] bool hasDesignSize() const { return hasDesign_; }
  /// Window pixel (origin top left) to a view point (design units, origin top left).
  [[nodiscard]] Vec2 windowToView(Vec2 px) const;
  /// View point (origin top left) to design point (origin bottom left), and back: y turns over the design
  /// height.
  [[nodiscard]] Vec2 viewToDesign(Vec2 inView) const { return {inView.x, designSize().height - inView.y}; }
  [[nodiscard]] Vec2 designToView(Vec2 design) const { return {design.x, designSize().height - design.y}; }
  /// Design point (origin bottom left) to window pixel (origin top left).
  [[nodiscard]] Vec2 designToWindow(Vec2 d) const;
  [[nodiscard]] float scaleX() const;
  [[nodiscard]] float scaleY() const;
  /// The name given at creation.
  std::string name;

 private:
  Size pixels_;
  Size design_;
  float aspect_ = 0;
  double shakeFrom_ = 0, shakeUntil_ = 0;
  bool hasDesign_ = false;
};

}  // namespace eng
