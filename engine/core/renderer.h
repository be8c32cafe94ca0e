#pragma once
// What a backend draws with. Nodes describe themselves in design units (origin bottom left); the backend
// maps design units to window pixels through the view it is handed at the start of each frame. Textures are backend
// objects behind a small, reference-counted handle; a missing file gives an empty texture (0 × 0) so the game goes on.
#include <cstdint>
#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {

class View;

enum class BlendMode { Alpha, Additive, None };

class Texture : public Ref {
 public:
  Texture(int w, int h, bool opaque) : width_(w), height_(h), opaque_(opaque) {}
  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  /// True when the image has no transparent pixel: it may be drawn with blending off.
  [[nodiscard]] bool opaque() const { return opaque_; }
  [[nodiscard]] bool empty() const { return width_ == 0 || height_ == 0; }
  /// The file or text it came from, for dumps and logs.
  std::string source;

 private:
  int width_, height_;
  bool opaque_;
};

struct TextStyle {
  std::string font;  // asset name of a TrueType file
  float size = 12;   // points (design units)
  bool bold = false;
  Size box;  // zero = size to the text
  enum class HAlign { Left, Center, Right } hAlign = HAlign::Left;
  enum class VAlign { Top, Center, Bottom } vAlign = VAlign::Top;
  bool operator==(const TextStyle&) const = default;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  /// Asked before each frame with the view and time it would be drawn through and the picture count it is
  /// drawn at (picture_changes.h): true when the target shows that very frame already, so nothing is drawn
  /// (and beginFrame is not called). Only a renderer that keeps its picture, and knows the count it last
  /// drew it at, says yes.
  virtual bool showsAlready(const View* view, double time, std::uint64_t pictureCount) {
    (void)view;
    (void)time;
    (void)pictureCount;
    return false;
  }
  /// Starts a frame cleared to black, drawn through `view` as it stands at game time `time` (its screen, its
  /// design size and its shake). `view` may be null (nothing set up yet): the design frame is then the
  /// whole target, one unit a pixel. Only used during the call.
  virtual void beginFrame(const View* view, double time) = 0;
  /// Draws the texture's full image as a quad of `size` design units at the origin of `toWorld`'s space
  /// (toWorld maps that quad into design units). color modulates (alpha = opacity).
  virtual void drawTexture(const Texture& tex, const Affine& toWorld, Size size, Color4B color, BlendMode blend) = 0;
  /// A solid rectangle of `size` through `toWorld`.
  virtual void fillRect(const Affine& toWorld, Size size, Color4B color) = 0;
  /// Restricts drawing to a design-unit rectangle (intersected with any enclosing clip).
  virtual void pushClip(const Rect& designRect) = 0;
  virtual void popClip() = 0;
  virtual void endFrame() = 0;

  // ---- Draws kept from one frame to the next ----------------------------------------------------
  /// A run of a frame's draws (a subtree's, an overlay's) that a renderer which keeps its frames can put
  /// down again in a later frame without them being asked for again. Null: none.
  struct Span {
    std::uint64_t frame = 0;
    std::uint32_t index = 0;
    explicit operator bool() const { return frame != 0; }
  };
  /// Whether this frame's draws are kept as spans (asked after beginFrame).
  [[nodiscard]] virtual bool keepsSpans() const { return false; }
  /// Starts a run of draws to keep (runs nest); a null span when nothing is kept this frame.
  virtual Span beginSpan() { return {}; }
  /// Ends the run that beginSpan() started; whether it is worth putting down again later: it holds draws,
  /// and each would be drawn the same way again.
  virtual bool endSpan(Span s) {
    (void)s;
    return false;
  }
  /// The frame whose spans can be put down again in this one (Span::frame), as far as can be told before
  /// the clip they are drawn through is known; 0: none.
  [[nodiscard]] virtual std::uint64_t repeatableFrame() const { return 0; }
  /// Puts the draws of `s`, a span of the last frame drawn, down again here, through the same clip: the
  /// span they make in this frame. A null span when that cannot be done (another frame, mapping, clip,
  /// or a texture gone since): the caller then asks for the draws again.
  virtual Span repeatSpan(Span s) {
    (void)s;
    return {};
  }
};

/// Loads and makes textures. Names are asset names; the device finds the files.
class GraphicsDevice {
 public:
  virtual ~GraphicsDevice() = default;
  /// Never null: a missing or unreadable file gives an empty texture and one log line.
  virtual RefPtr<Texture> loadTexture(const std::string& name) = 0;
  /// Renders text in white (colour it with the draw colour); never null.
  virtual RefPtr<Texture> renderText(const std::string& text, const TextStyle& style) = 0;
  /// The renderer, or null where nothing is drawn.
  virtual Renderer* renderer() = 0;
};

}  // namespace eng
