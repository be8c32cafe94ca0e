#pragma once
// The view: maps the window (frame size in pixels, origin top left) to the design frame with exact fit,
// stretching x and y independently. A backend makes the real window behind it; the factory lets game code
// create "the engine's window-backed view" without knowing the backend.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace eng {

struct ContextAttributes {
  int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 0;
};

enum class ResolutionPolicy { ExactFit };

class View {
 public:
  explicit View(Size frame) : frame_(frame) {}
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
  [[nodiscard]] Size getFrameSize() const { return frame_; }
  virtual void setFrameSize(Size s) { frame_ = s; }
  void setDesignResolutionSize(float w, float h, ResolutionPolicy p);
  /// The design size once set; the frame size before.
  [[nodiscard]] Size getDesignResolutionSize() const { return hasDesign_ ? design_ : frame_; }
  [[nodiscard]] bool hasDesignResolution() const { return hasDesign_; }
  /// Window pixel (origin top left) to design units (origin top left: "in view").
  [[nodiscard]] Vec2 windowToView(Vec2 px) const;
  /// Design units (origin bottom left) to window pixels (origin top left).
  [[nodiscard]] Vec2 designToWindow(Vec2 d) const;
  [[nodiscard]] float scaleX() const;
  [[nodiscard]] float scaleY() const;
  /// The name given at creation.
  std::string name;

 private:
  Size frame_;
  Size design_;
  bool hasDesign_ = false;
};

}  // namespace eng
