#pragma once
// A texture living in an SDL_Renderer, in the renderer's native pixel format. Only the part of the image
// that is not fully transparent is kept (its ink); the texture still reports the whole image's size, and
// the renderer places the ink where it lies in the picture. On a software renderer the pixels can be read
// back (streaming textures hold them in place), which the resampled copies are made from.
//
// Textures are reference counted and may outlive their device (a node or a process-wide cache still
// holding one): once the device is gone such a texture is inert and frees nothing twice.
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>

#include "engine/backend/sdl/resample.h"
#include "engine/core/renderer.h"

namespace eng {

class SizedCopies;

namespace sdl_detail {
/// Shared between a device and its textures, so a texture knows whether its renderer still exists.
struct RendererLife {
  SDL_Renderer* renderer = nullptr;
  bool alive = true;
  SizedCopies* copies = nullptr;  // told when a texture goes, so its copies go with it
};
}  // namespace sdl_detail

class SdlTexture final : public Texture {
 public:
  /// Takes ownership of `tex` (null for an image with nothing to show), which holds the `ink` part of a
  /// w × h image. `readable`: the pixels can be locked for reading.
  SdlTexture(std::shared_ptr<sdl_detail::RendererLife> life, SDL_Texture* tex, int w, int h, bool opaque, PixelRect ink,
             bool readable);
  ~SdlTexture() override;
  /// The SDL texture; null for an empty one or once the device is gone.
  [[nodiscard]] SDL_Texture* sdlTexture() const { return life_ && life_->alive ? tex_ : nullptr; }
  /// Where the SDL texture's pixels lie in the image (image pixels, origin top left).
  [[nodiscard]] const PixelRect& ink() const { return ink_; }
  /// Distinct for every texture made in this process.
  [[nodiscard]] std::uint64_t serial() const { return serial_; }
  /// How many textures this process has made: the newest one's serial.
  [[nodiscard]] static std::uint64_t madeSoFar();
  /// How many textures this process has let go of.
  [[nodiscard]] static std::uint64_t goneSoFar();
  [[nodiscard]] bool readable() const { return readable_ && sdlTexture() != nullptr; }

  /// The image's pixels, for reading, until unlockPixels(); pixels null when they cannot be read.
  [[nodiscard]] PixelBlock lockPixels() const;
  void unlockPixels() const;

 private:
  std::shared_ptr<sdl_detail::RendererLife> life_;
  SDL_Texture* tex_;
  PixelRect ink_;
  std::uint64_t serial_;
  bool readable_;
};

}  // namespace eng
