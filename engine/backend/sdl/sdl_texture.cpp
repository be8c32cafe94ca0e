#include "engine/backend/sdl/sdl_texture.h"

#include <atomic>

#include "engine/backend/sdl/sized_copies.h"

namespace eng {
namespace {
std::atomic<std::uint64_t> g_serial{0};
std::atomic<std::uint64_t> g_gone{0};
}  // namespace

SdlTexture::SdlTexture(std::shared_ptr<sdl_detail::RendererLife> life, SDL_Texture* tex, int w, int h, bool opaque,
                       PixelRect ink, bool readable)
    : Texture(w, h, opaque), life_(std::move(life)), tex_(tex), ink_(ink), serial_(++g_serial), readable_(readable) {}

std::uint64_t SdlTexture::madeSoFar() { return g_serial.load(); }

std::uint64_t SdlTexture::goneSoFar() { return g_gone.load(); }

SdlTexture::~SdlTexture() {
  ++g_gone;
  if (!life_ || !life_->alive) return;  // destroying the renderer already freed every texture it made
  if (life_->copies) life_->copies->forget(serial_);
  if (tex_) SDL_DestroyTexture(tex_);
}

PixelBlock SdlTexture::lockPixels() const {
  PixelBlock b;
  b.part = ink_;
  b.width = width();
  b.height = height();
  b.opaque = opaque();
  void* pixels = nullptr;
  int pitch = 0;
  // A streaming texture of the software renderer locks in place: no copy is made.
  if (readable() && SDL_LockTexture(tex_, nullptr, &pixels, &pitch) == 0) {
    b.pixels = static_cast<const std::uint32_t*>(pixels);
    b.pitch = pitch;
  }
  return b;
}

void SdlTexture::unlockPixels() const {
  if (readable()) SDL_UnlockTexture(tex_);
}

}  // namespace eng
