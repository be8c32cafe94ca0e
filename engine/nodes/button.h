#pragma once
// Button: a widget with a normal, a pressed and a disabled image and one touch callback that hears every
// phase (began 0, moved 1, ended 2, canceled 3). It claims a touch that starts inside its bounding box
// while it is enabled and visible in the tree and, inside a ScrollView, only within that view's clip
// rectangle; it swallows what it claims. It shows the pressed image while the finger is on it. Release on
// it gives Ended, release off it Canceled. Every phase is also forwarded to the nearest enclosing
// ScrollView, so a drag that starts on a button scrolls the view; when the view takes the touch over the
// button gets Canceled and never Ended for that touch. The button holds its textures and its callback.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/core/renderer.h"
#include "engine/core/touch.h"

namespace eng {

class ScrollView;

class Button : public Node {
 public:
  enum class TouchEventType { Began = 0, Moved = 1, Ended = 2, Canceled = 3 };
  /// Called with the button as sender for each phase of a touch it claimed.
  using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

  Button(const std::string& normal, const std::string& pressed, const std::string& disabled);
  /// A button (autoreleased); empty names mean "show the normal image" in that state.
  static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "");
  [[nodiscard]] std::string className() const override { return "Button"; }

  /// Replaces the touch callback (one per button).
  void addTouchEventListener(TouchCallback cb) { callback_ = std::move(cb); }
  /// Replaces all three images; the content size follows the normal one.
  void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled = "");
  void loadTextureNormal(const std::string& name);
  void loadTexturePressed(const std::string& name);
  void loadTextureDisabled(const std::string& name);

  /// A disabled button claims no touch and shows its disabled image (when it has one).
  void setEnabled(bool on);
  [[nodiscard]] bool isEnabled() const { return enabled_; }
  /// On by default: a claimed touch does not reach listeners below.
  void setSwallowTouches(bool on);
  [[nodiscard]] bool isSwallowTouches() const;
  /// True while a finger that started on the button is over it.
  [[nodiscard]] bool isHighlighted() const { return highlighted_; }
  /// The image drawn now; never null.
  [[nodiscard]] Texture* displayedImage() const;

  /// True when a world point is inside the bounding box (world space, non-empty) and, inside a scroll
  /// view, inside its clip rectangle.
  [[nodiscard]] bool hitTest(Vec2 world) const;
  /// The nearest ancestor ScrollView, or null.
  [[nodiscard]] ScrollView* enclosingScrollView() const;

  void draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) override;
  /// Its images at their own sizes from the lower-left corner, whichever shows.
  [[nodiscard]] Rect drawBounds() const override;
  void onExit() override;

 private:
  bool touchBegan(Touch& t);
  void touchMoved(Touch& t);
  void touchEnded(Touch& t);
  void touchCancelled(Touch& t);
  /// Ends the touch being tracked; true when a scroll view had already cancelled it.
  bool stopTracking();
  void emit(TouchEventType type);
  void setHighlighted(bool on);

  RefPtr<Texture> normal_, pressed_, disabled_;
  TouchCallback callback_;
  std::shared_ptr<TouchListener> listener_;
  bool enabled_ = true;
  bool tracking_ = false;
  bool cancelled_ = false;  // the enclosing scroll view took the current touch over
  bool highlighted_ = false;
};

}  // namespace eng
