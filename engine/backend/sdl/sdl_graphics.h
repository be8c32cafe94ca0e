#pragma once
// The SDL drawing backend: SdlGraphics loads images (SDL_image) and renders text (SDL_ttf) into textures
// (sdl_texture.h), and SdlRenderer (sdl_renderer.h) draws them through an SDL_Renderer, mapping design
// units (origin bottom left) onto the render target's pixels with the view's exact fit.
//
// Two ways to get one: over a window's renderer (SdlWindowView makes that), or offscreen, a software
// renderer over a surface of its own, which needs no display and no SDL video subsystem at all (the
// headless build and the tests draw this way).
//
// Ownership: SdlGraphics owns its SDL_Renderer (and, offscreen, the surface), its texture and font
// caches, and the resampled copies of a software renderer. Textures are reference counted and may
// outlive the device: once the device is gone such a texture is inert and frees nothing twice.
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/backend/sdl/sdl_texture.h"
#include "engine/core/renderer.h"

typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name for it

namespace eng {

/// The SDL graphics device.
class SdlGraphics final : public GraphicsDevice {
 public:
  /// Asset name to file path; an empty path means "no such asset".
  using PathResolver = std::function<std::string(const std::string& name)>;

  /// Draws with `renderer`, taking ownership of it. `resolve` finds asset files (fonts and images).
  SdlGraphics(SDL_Renderer* renderer, PathResolver resolve);
  ~SdlGraphics() override;
  SdlGraphics(const SdlGraphics&) = delete;
  SdlGraphics& operator=(const SdlGraphics&) = delete;

  /// A software renderer over a width × height ARGB surface of its own; works with no display and no
  /// SDL video subsystem. Null (and `error` set) when SDL cannot make one.
  static std::unique_ptr<SdlGraphics> createOffscreen(int width, int height, PathResolver resolve,
                                                      std::string* error = nullptr);

  // ---- GraphicsDevice -----------------------------------------------------------------------------
  /// Cached by name. A missing or unreadable file gives an empty texture and one log line per name.
  RefPtr<Texture> loadTexture(const std::string& name) override;
  /// White text, cached by (text, style) with a small bound. A missing font gives an empty texture and
  /// one log line per font name.
  RefPtr<Texture> renderText(const std::string& text, const TextStyle& style) override;
  Renderer* renderer() override { return &renderer_; }

  // ---- Frames -------------------------------------------------------------------------------------
  /// Saves what the render target holds now (the current frame, before it is presented) as RGBA PNG.
  bool savePng(const std::string& path);
  /// Draws the running scene once into an off-screen target of the output size and saves it as RGBA
  /// PNG; the frame being shown is left alone where render targets are supported.
  bool captureScene(const std::string& path);

  // ---- Access -------------------------------------------------------------------------------------
  [[nodiscard]] SdlRenderer& sdlRenderer() { return renderer_; }
  [[nodiscard]] SDL_Renderer* sdl() const { return life_->renderer; }
  /// The offscreen surface; null when drawing to a window.
  [[nodiscard]] SDL_Surface* surface() const { return surface_; }
  [[nodiscard]] bool isSoftware() const { return software_; }
  /// The pixel format every texture is converted to when it is made.
  [[nodiscard]] std::uint32_t nativeFormat() const { return format_; }
  /// Number of cached image and text textures.
  [[nodiscard]] std::size_t cachedTextures() const { return textures_.size(); }
  [[nodiscard]] std::size_t cachedTexts() const { return texts_.size(); }
  /// Drops the cached textures and fonts (what nodes hold stays valid).
  void clearCaches();
  /// Upper bounds on cached text textures: how many, and their pixels' bytes.
  static constexpr std::size_t kTextCacheSize = 256;
  static constexpr std::size_t kTextCacheBytes = 1u << 20;
  /// Memory the software renderer's resampled copies may hold.
  static constexpr std::size_t kSizedCopyBudget = 32u << 20;

 private:
  /// A texture of the surface (in the native format), holding only its non-transparent part.
  RefPtr<Texture> makeTexture(SDL_Surface* s, const std::string& source);
  void setUpDrawing();
  RefPtr<Texture> emptyTexture(const std::string& source);
  /// The font file, opened once and set to `size` (one face for every size it is drawn at).
  TTF_Font* font(const std::string& name, int size);
  SDL_Surface* renderTextSurface(const std::string& text, const TextStyle& style);

  std::shared_ptr<sdl_detail::RendererLife> life_;
  SdlRenderer renderer_;
  PathResolver resolve_;
  SDL_Surface* surface_ = nullptr;
  bool software_ = false;
  std::uint32_t format_ = SDL_PIXELFORMAT_ARGB8888;
  bool ttfReady_ = false;

  std::unordered_map<std::string, RefPtr<Texture>> textures_;
  struct OpenFont {
    TTF_Font* font = nullptr;
    int size = 0;
  };
  std::map<std::string, OpenFont> fonts_;
  std::set<std::string> missingFonts_;
  // Text cache, most recently used first.
  std::list<std::pair<std::string, RefPtr<Texture>>> textOrder_;
  std::unordered_map<std::string, decltype(textOrder_)::iterator> texts_;
  std::size_t textBytes_ = 0;
};

}  // namespace eng
