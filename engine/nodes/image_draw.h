#pragma once
// Draws a whole texture as a node's image, the one rule every image node shares: blending off when the
// picture is opaque and drawn fully opaque (cheaper; the backgrounds and tubes are opaque), alpha blending
// otherwise. The tint is the node's colour. Owns nothing.
#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/renderer.h"

namespace eng {

/// Draws `tex` stretched over `size` design units at the origin of toWorld's space; nothing when the
/// texture is empty or opacity is 0.
void drawImage(Renderer& r, const Texture& tex, const Affine& toWorld, Size size, Color3B tint, std::uint8_t opacity);

/// The blend mode drawImage uses for this texture at this opacity.
[[nodiscard]] BlendMode imageBlendMode(const Texture& tex, std::uint8_t opacity);

}  // namespace eng
