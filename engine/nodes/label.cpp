/*
 * Keeps a rendered text image in step with the string and style, then places it inside the content
 * box when drawing. Setters return early on an equal value; otherwise they store it and call
 * render, which replaces texture_ and the content size together. texture_ is never left null, so
 * draw uses it unchecked.
 */
#include "engine/nodes/label.h"

#include "engine/core/director.h"
#include "engine/nodes/texture_cache.h"

namespace eng {

Label::Label() : texture_(TextureCache::emptyTexture()) { setAnchorPoint({0.5f, 0.5f}); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontName, float size, Size box, HAlign hAlign,
                            VAlign vAlign) {
  auto* l = createAutoreleased<Label>();
  l->text_ = text;
  l->style_.font = fontName;
  l->style_.size = size;
  l->style_.box = box;
  l->style_.hAlign = hAlign;
  l->style_.vAlign = vAlign;
  // Fields are set directly above so that creation renders once, not once per setter.
  l->render();
  return l;
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  render();
}

void Label::setFontName(const std::string& fontName) {
  if (fontName == style_.font) return;
  style_.font = fontName;
  render();
}

void Label::setFontSize(float size) {
  if (size == style_.size) return;
  style_.size = size;
  render();
}

void Label::enableBold() {
  if (style_.bold) return;
  style_.bold = true;
  render();
}

void Label::setDimensions(float width, float height) {
  const Size box{width, height};
  if (box == style_.box) return;
  style_.box = box;
  render();
}

void Label::setAlignment(HAlign h, VAlign v) {
  if (h == style_.hAlign && v == style_.vAlign) return;
  style_.hAlign = h;
  style_.vAlign = v;
  render();
}

void Label::render() {
  GraphicsDevice* g = Director::getInstance()->graphics();
  if (text_.empty() || !g) {
    texture_ = TextureCache::emptyTexture();
  } else {
    texture_ = g->renderText(text_, style_);
    ++renders_;
    if (!texture_) texture_ = TextureCache::emptyTexture();
  }
  // Both sides must be positive: a 200x0 box still reaches the device through style_, but the
  // content size follows the image.
  const bool boxed = style_.box.width > 0 && style_.box.height > 0;
  setContentSize(boxed ? style_.box
                       : Size{static_cast<float>(texture_->width()), static_cast<float>(texture_->height())});
}

void Label::draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) {
  if (texture_->empty() || opacity == 0) return;
  const Size box = getContentSize();
  const Size img{static_cast<float>(texture_->width()), static_cast<float>(texture_->height())};
  // A device may render straight into the box or only to the text's own size; placing the image in the
  // box by the alignment is right in both cases (the offset is zero when the image fills the box).
  float x = 0, y = 0;
  switch (style_.hAlign) {
    case HAlign::Left: break;
    // With a 200 wide box and a 120 wide image, Center gives 40 and Right gives 80.
    case HAlign::Center: x = (box.width - img.width) / 2; break;
    case HAlign::Right: x = box.width - img.width; break;
  }
  switch (style_.vAlign) {
    // y grows upwards, so Top takes all the spare height.
    case VAlign::Top: y = box.height - img.height; break;
    case VAlign::Center: y = (box.height - img.height) / 2; break;
    case VAlign::Bottom: break;
  }
  Affine at = toWorld;
  // The offset is in label space and must pass through the matrix: at scale 2, an x of 40 moves tx
  // by 80.
  at.tx = toWorld.a * x + toWorld.c * y + toWorld.tx;
  at.ty = toWorld.b * x + toWorld.d * y + toWorld.ty;
  const Color3B c = getColor();
  r.drawTexture(*texture_, at, img, {c.r, c.g, c.b, opacity}, BlendMode::Alpha);
}

}  // namespace eng
