/*
 * Fills the layer's content rectangle with the node's colour.
 */
#include "engine/core/layer_color.h"

#include "engine/core/renderer.h"

namespace eng {

LayerColor::LayerColor(Color4B c) {
  setColor({c.r, c.g, c.b});
  setOpacity(c.a);
}

LayerColor* LayerColor::create(Color4B c) { return createAutoreleased<LayerColor>(c); }

void LayerColor::draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) {
  if (opacity == 0) return;
  const Color3B c = getColor();
  // The opacity passed in already includes this node's own: 128 under a parent at 128 arrives as
  // 64.
  r.fillRect(toWorld, getContentSize(), {c.r, c.g, c.b, opacity});
}

}  // namespace eng
