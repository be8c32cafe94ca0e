#pragma once
// A solid colour rectangle the size of its content (the whole window by default), e.g. a fade cover.
#include "engine/core/layer.h"

namespace eng {

class LayerColor : public Layer {
 public:
  explicit LayerColor(Color4B c);
  static LayerColor* create(Color4B c);
  [[nodiscard]] std::string className() const override { return "LayerColor"; }
  void draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) override;
};

}  // namespace eng
