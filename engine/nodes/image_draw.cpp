/*
 * Submits a whole texture with the blend mode its opacity calls for, returning early when nothing
 * would show.
 */
#include "engine/nodes/image_draw.h"

namespace eng {

BlendMode imageBlendMode(const Texture& tex, std::uint8_t opacity) {
  // An opaque texture at opacity 254 already needs Alpha.
  return tex.opaque() && opacity == 255 ? BlendMode::None : BlendMode::Alpha;
}

void drawImage(Renderer& r, const Texture& tex, const Affine& toWorld, Size size, Color3B tint, std::uint8_t opacity) {
  if (tex.empty() || opacity == 0) return;
  r.drawTexture(tex, toWorld, size, {tint.r, tint.g, tint.b, opacity}, imageBlendMode(tex, opacity));
}

}  // namespace eng
