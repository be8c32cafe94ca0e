#pragma once
// The SDL drawing backend: SdlGraphics loads images (SDL_image) and renders text (SDL_ttf) into textures,
// and SdlRenderer draws them through an SDL_Renderer, mapping design units (origin bottom left) onto the
// render target's pixels with the view's exact fit.
//
// Two ways to get one: over a window's renderer (SdlWindowView makes that), or offscreen, a software
// renderer over a surface of its own, which needs no display and no SDL video subsystem at all (the
// headless build and the tests draw this way).
//
// Ownership: SdlGraphics owns its SDL_Renderer (and, offscreen, the surface), its texture and font
// caches. Textures are reference counted and may outlive the device (a node or a process-wide cache still
// holding one): once the device is gone such a texture is inert and frees nothing twice.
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

#include "engine/core/renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {

namespace sdl_detail {
/// Shared between a device and its textures, so a texture knows whether its renderer still exists.
struct RendererLife {
  SDL_Renderer* renderer = nullptr;
  bool alive = true;
};
}  // namespace sdl_detail

/// A texture living in an SDL_Renderer, in the renderer's native pixel format.
class SdlTexture final : public Texture {
 public:
  /// Takes ownership of `tex` (may be null for an empty texture).
  SdlTexture(std::shared_ptr<sdl_detail::RendererLife> life, SDL_Texture* tex, int w, int h, bool opaque);
  ~SdlTexture() override;
  /// The SDL texture; null for an empty one or once the device is gone.
  [[nodiscard]] SDL_Texture* sdlTexture() const { return life_ && life_->alive ? tex_ : nullptr; }

 private:
  std::shared_ptr<sdl_detail::RendererLife> life_;
  SDL_Texture* tex_;
};

/// Draws engine primitives with an SDL_Renderer. Owned by SdlGraphics.
class SdlRenderer final : public Renderer {
 public:
  /// What the last frames asked SDL for, for tests and the benchmark.
  struct Counters {
    std::uint64_t copies = 0;    ///< axis-aligned SDL_RenderCopy (with or without flips)
    std::uint64_t rotated = 0;   ///< SDL_RenderCopyExF with an angle
    std::uint64_t geometry = 0;  ///< skewed quads through SDL_RenderGeometry
    std::uint64_t fills = 0;     ///< solid rectangles
    std::uint64_t culled = 0;    ///< draws skipped as wholly outside the clip
  };

  explicit SdlRenderer(SDL_Renderer* r);

  void beginFrame() override;
  void drawTexture(const Texture& tex, const Affine& toWorld, Size size, Color4B color, BlendMode blend) override;
  void fillRect(const Affine& toWorld, Size size, Color4B color) override;
  void pushClip(const Rect& designRect) override;
  void popClip() override;
  void endFrame() override;

  /// Re-reads the target size and the view's design size (beginFrame does this).
  void updateMapping();
  /// Target pixels per design unit, as of the last beginFrame / updateMapping.
  [[nodiscard]] float scaleX() const { return sx_; }
  [[nodiscard]] float scaleY() const { return sy_; }
  /// The render target's size in pixels, as of the last beginFrame / updateMapping.
  [[nodiscard]] SDL_Point outputSize() const { return {outW_, outH_}; }
  /// Design point (origin bottom left) to target pixels (origin top left).
  [[nodiscard]] Vec2 toPixels(Vec2 design) const {
    return {static_cast<float>(screen_.x) + design.x * sx_, static_cast<float>(screen_.y) + (designH_ - design.y) * sy_};
  }
  /// Where the design frame is drawn in the target, as of the last beginFrame / updateMapping.
  [[nodiscard]] SDL_Rect screen() const { return screen_; }
  /// The colour of the window around a phone-shaped screen.
  void setSurroundColour(Color3B c) { surround_ = c; }
  [[nodiscard]] const Counters& counters() const { return counters_; }
  void resetCounters() { counters_ = {}; }
  [[nodiscard]] SDL_Renderer* sdl() const { return r_; }

 private:
  /// Image space (pixels of the quad, y down) to target pixels.
  [[nodiscard]] Affine imageToPixels(const Affine& toWorld, float h) const;
  [[nodiscard]] bool outsideClip(const Affine& m, Size size) const;
  void drawQuadGeometry(SDL_Texture* t, const Affine& m, Size size, SDL_Color c);
  void applyClip();
  [[nodiscard]] bool letterboxed() const;

  SDL_Renderer* r_;
  SDL_Rect screen_{0, 0, 0, 0};
  Color3B surround_{14, 22, 58};
  float sx_ = 1, sy_ = 1, designH_ = 0;
  int outW_ = 0, outH_ = 0;
  std::vector<SDL_Rect> clips_;
  bool clipEmpty_ = false;
  Counters counters_;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
};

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
  /// Upper bound on cached text textures.
  static constexpr std::size_t kTextCacheSize = 256;

 private:
  RefPtr<Texture> makeTexture(SDL_Surface* s, bool opaque, const std::string& source);
  RefPtr<Texture> emptyTexture(const std::string& source);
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
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::set<std::string> missingFonts_;
  // Text cache, most recently used first.
  std::list<std::pair<std::string, RefPtr<Texture>>> textOrder_;
  std::unordered_map<std::string, decltype(textOrder_)::iterator> texts_;
};

}  // namespace eng
