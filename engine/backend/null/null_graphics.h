#pragma once
// NullGraphics: the graphics device of runs that draw nothing (engine tests, batch runs that want no
// drawing at all). It needs no window, no GPU and no SDL; its renderer only counts. Layout still needs
// real sizes, so an image's texture has the size its PNG header gives (read through the installed asset
// reader, eng::readAsset, unless a sizer is given), and text is measured by an estimate: 0.6 em per
// character and one em tall, or the style's box when it has one. The headless platform draws through an
// off-screen software renderer instead, for screenshots and exact text sizes.
//
// Ownership: owns its renderer and its cache of image textures (by name, for its whole life); textures
// are plain handles that hold nothing of the device, so they may outlive it.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/backend/null/null_renderer.h"
#include "engine/core/renderer.h"

namespace eng {

class NullGraphics final : public GraphicsDevice {
 public:
  struct ImageSize {
    int width = 0;
    int height = 0;
    bool opaque = false;
  };
  /// The size of the image of an asset name; nullopt when there is no such image.
  using ImageSizer = std::function<std::optional<ImageSize>(const std::string& name)>;
  /// The size of a text texture, in pixels (= design units at size 1:1).
  using TextSizer = std::function<Size(const std::string& text, const TextStyle& style)>;

  /// `images` empty: the PNG header of the asset as readAsset() gives it. `text` empty: estimateText.
  explicit NullGraphics(ImageSizer images = {}, TextSizer text = {});

  // ---- GraphicsDevice -----------------------------------------------------------------------------
  /// Cached by name. An unknown image gives an empty texture and one log line per name.
  RefPtr<Texture> loadTexture(const std::string& name) override;
  /// A texture of the measured size; never cached (making one costs nothing).
  RefPtr<Texture> renderText(const std::string& text, const TextStyle& style) override;
  Renderer* renderer() override { return &renderer_; }

  // ---- Access -------------------------------------------------------------------------------------
  [[nodiscard]] NullRenderer& nullRenderer() { return renderer_; }
  /// Images looked up (cache misses) and texts measured since construction.
  [[nodiscard]] std::size_t imageLoads() const { return imageLoads_; }
  [[nodiscard]] std::size_t textRenders() const { return textRenders_; }
  /// 0.6 em per character (bytes of UTF-8 lead characters) and one em tall; the box where it has one.
  [[nodiscard]] static Size estimateText(const std::string& text, const TextStyle& style);

 private:
  ImageSizer images_;
  TextSizer text_;
  NullRenderer renderer_;
  std::unordered_map<std::string, RefPtr<Texture>> textures_;
  std::size_t imageLoads_ = 0;
  std::size_t textRenders_ = 0;
};

}  // namespace eng
