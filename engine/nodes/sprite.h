#pragma once
// Sprite: a node showing one image at its natural size. The content size is the texture's size (in
// design units) and the anchor defaults to the centre. The sprite holds a reference to its texture, which
// it takes from the TextureCache by asset name; a missing image leaves an empty, invisible sprite.
#include <string>

#include "engine/core/node.h"
#include "engine/core/renderer.h"

namespace eng {

class Sprite : public Node {
 public:
  Sprite();
  /// A sprite held by the autorelease pool until the frame ends; no image.
  static Sprite* create();
  /// A sprite of the named image (autoreleased); empty when the file is missing.
  static Sprite* create(const std::string& imageName);
  /// A sprite of an existing texture (autoreleased); null gives an empty sprite.
  static Sprite* createWithTexture(RefPtr<Texture> texture);
  [[nodiscard]] std::string className() const override { return "Sprite"; }

  /// Replaces the image by the named one; the content size becomes its size.
  void setTexture(const std::string& imageName);
  /// Replaces the image; null means none. The content size becomes its size.
  void setTexture(RefPtr<Texture> texture);
  /// The image shown; never null (an empty texture when there is none). Valid while the sprite holds it.
  [[nodiscard]] Texture* texture() const { return texture_.get(); }

  void draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) override;

 private:
  RefPtr<Texture> texture_;
};

}  // namespace eng
