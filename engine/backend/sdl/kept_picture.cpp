/*
 * Keeps a window-sized target texture that is drawn into between bind() and unbind() and copied to
 * the window by show(). The texture survives from one bind() to the next and is replaced when the
 * output size changes. show() needs the target back on the window and markDrawn() called since the
 * texture was made.
 */
#include "engine/backend/sdl/kept_picture.h"

namespace eng {

KeptPicture::KeptPicture(SDL_Renderer* r) : r_(r) {}

KeptPicture::~KeptPicture() { drop(); }

std::uint32_t KeptPicture::format() const {
  SDL_Window* w = SDL_RenderGetWindow(r_);
  const std::uint32_t shown = w ? SDL_GetWindowPixelFormat(w) : std::uint32_t{SDL_PIXELFORMAT_UNKNOWN};
  SDL_RendererInfo info;
  // A 4-byte window format is used when the renderer lists it for textures; otherwise ARGB8888
  // stands in.
  if (shown != SDL_PIXELFORMAT_UNKNOWN && SDL_BYTESPERPIXEL(shown) == 4 && SDL_GetRendererInfo(r_, &info) == 0)
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
      if (info.texture_formats[i] == shown) return shown;
  return SDL_PIXELFORMAT_ARGB8888;
}

bool KeptPicture::bind(bool* madeNow) {
  *madeNow = false;
  if (!SDL_RenderTargetSupported(r_)) return false;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r_, &w, &h);
  if (w <= 0 || h <= 0) return false;
  if (!texture_ || w != w_ || h != h_) {
    drop();
    texture_ = SDL_CreateTexture(r_, format(), SDL_TEXTUREACCESS_TARGET, w, h);
    if (!texture_) return false;
    // A plain copy onto the window: nothing of the window's old buffer shows through.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    w_ = w;
    h_ = h;
    *madeNow = true;
  }
  if (SDL_SetRenderTarget(r_, texture_) != 0) return false;
  bound_ = true;
  return true;
}

void KeptPicture::unbind() {
  if (!bound_) return;
  SDL_SetRenderTarget(r_, nullptr);
  bound_ = false;
}

bool KeptPicture::show() {
  if (!holdsPicture() || bound_) return false;
  SDL_RenderSetClipRect(r_, nullptr);
  return SDL_RenderCopy(r_, texture_, nullptr, nullptr) == 0;
}

void KeptPicture::drop() {
  // The target goes back to the window first, so the texture is not destroyed while it is being
  // drawn into.
  unbind();
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  w_ = h_ = 0;
  drawn_ = false;
}

}  // namespace eng
