/*
 * Stands in for a drawing device by handing out textures that have a size but no pixels. Sizes
 * come from two replaceable functions, one for images and one for text, with defaults that read
 * the PNG header and estimate from the character count.
 */
#include "engine/backend/null/null_graphics.h"

#include <cmath>

#include "engine/backend/null/png_header.h"
#include "engine/core/asset_reader.h"
#include "engine/core/log.h"

namespace eng {
namespace {
std::optional<NullGraphics::ImageSize> pngAssetSize(const std::string& name) {
  const auto bytes = readAsset(name);
  if (!bytes) return std::nullopt;
  const auto header = readPngHeader(*bytes);
  if (!header) return std::nullopt;
  return NullGraphics::ImageSize{header->width, header->height, header->opaque};
}

// Characters, not bytes: continuation bytes of UTF-8 are not counted.
std::size_t characters(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

NullGraphics::NullGraphics(ImageSizer images, TextSizer text)
    : images_(images ? std::move(images) : ImageSizer(pngAssetSize)),
      text_(text ? std::move(text) : TextSizer(estimateText)) {}

RefPtr<Texture> NullGraphics::loadTexture(const std::string& name) {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  ++imageLoads_;
  const auto size = images_(name);
  if (!size) logErrorf("texture '%s' not loaded: no such image", name.c_str());
  auto t = size ? make<Texture>(size->width, size->height, size->opaque) : make<Texture>(0, 0, false);
  t->source = name;
  // Failed names are stored as well, so asking again returns the same 0 by 0 texture without
  // another lookup or log line.
  textures_.emplace(name, t);
  return t;
}

RefPtr<Texture> NullGraphics::renderText(const std::string& text, const TextStyle& style) {
  ++textRenders_;
  const Size s = text_(text, style);
  auto t = make<Texture>(static_cast<int>(std::lround(s.width)), static_cast<int>(std::lround(s.height)), false);
  t->source = text;
  return t;
}

Size NullGraphics::estimateText(const std::string& text, const TextStyle& style) {
  // Each side of the box replaces the estimate on its own when it is above zero. Without a box,
  // four characters at size 24 give 57.6, rounded up to 58, by 24.
  const float w = style.box.width > 0 ? style.box.width : 0.6f * style.size * static_cast<float>(characters(text));
  const float h = style.box.height > 0 ? style.box.height : style.size;
  return {std::ceil(w), std::ceil(h)};
}

}  // namespace eng
