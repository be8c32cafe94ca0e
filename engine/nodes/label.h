#pragma once
// Label: a line or box of TrueType text. The graphics device renders the text in white once; the label's
// colour tints it at draw time, so a colour change never re-renders. The rendered image is re-made only
// when the string, font, size, box, alignment or boldness actually change (renderCount() proves it). The
// content size is the rendered text's size, or the box when one is set; the anchor defaults to the
// centre. The label holds its rendered texture.
#include <cstddef>
#include <string>

#include "engine/core/node.h"
#include "engine/core/renderer.h"

namespace eng {

class Label : public Node {
 public:
  using HAlign = TextStyle::HAlign;
  using VAlign = TextStyle::VAlign;

  Label();
  /// A label (autoreleased) of `text` in the TrueType asset `fontName` at `size` points (design units).
  /// A non-zero box wraps and aligns the text inside it.
  static Label* createWithTTF(const std::string& text, const std::string& fontName, float size, Size box = {},
                              HAlign hAlign = HAlign::Left, VAlign vAlign = VAlign::Top);
  [[nodiscard]] std::string className() const override { return "Label"; }

  /// Replaces the text (re-renders only when it differs).
  void setString(const std::string& text);
  [[nodiscard]] const std::string& getString() const { return text_; }
  /// TrueType asset name.
  void setFontName(const std::string& fontName);
  [[nodiscard]] const std::string& getFontName() const { return style_.font; }
  /// Points (design units).
  void setFontSize(float size);
  [[nodiscard]] float getFontSize() const { return style_.size; }
  /// Renders the text bold from now on.
  void enableBold();
  [[nodiscard]] bool isBold() const { return style_.bold; }
  /// The text box in design units; (0, 0) sizes the label to its text.
  void setDimensions(float width, float height);
  [[nodiscard]] Size getDimensions() const { return style_.box; }
  /// Alignment of the text inside the box (and of lines against each other).
  void setAlignment(HAlign h, VAlign v);
  void setHorizontalAlignment(HAlign h) { setAlignment(h, style_.vAlign); }
  void setVerticalAlignment(VAlign v) { setAlignment(style_.hAlign, v); }
  [[nodiscard]] HAlign getHorizontalAlignment() const { return style_.hAlign; }
  [[nodiscard]] VAlign getVerticalAlignment() const { return style_.vAlign; }
  /// Everything the rendered image depends on besides the string.
  [[nodiscard]] const TextStyle& style() const { return style_; }

  /// The rendered text (white); never null, empty for an empty string or with no graphics device.
  [[nodiscard]] Texture* texture() const { return texture_.get(); }
  /// How many times this label has asked the device to render its text.
  [[nodiscard]] std::size_t renderCount() const { return renders_; }

  void draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) override;

 private:
  void render();

  std::string text_;
  TextStyle style_;
  RefPtr<Texture> texture_;
  std::size_t renders_ = 0;
};

}  // namespace eng
