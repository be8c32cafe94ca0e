#pragma once
// SdlRenderer draws engine primitives with an SDL_Renderer, mapping design units (origin bottom left)
// onto the view's screen inside the render target with exact fit. It draws the pixels, not the work:
//   - a frame's draws are kept (draw_list.h) until it ends, and whatever a later opaque draw wholly
//     covers is left out (the clear under a full-window background, the ad cover under the banner);
//   - copies and fills are cut to their clip before SDL sees them, so nothing larger than the window
//     reaches SDL's stretcher, which would go through a temporary surface; turned images are drawn as
//     triangles on a software target for the same reason;
//   - on a software target, images drawn at a settled size, mirroring or tint come from copies made once
//     at that size (sized_copies.h);
//   - only the non-transparent part of an image is kept and drawn (sdl_texture.h);
//   - around a phone-shaped screen the window's surround is painted only where it shows, and on a target
//     that keeps its pixels (off screen) only when it changed;
//   - where the window keeps its last picture until it is drawn again (a browser's canvas that preserves
//     its buffer), only the pixels where a frame's draws differ from the last frame's are drawn, and a
//     frame that changes nothing is not drawn at all, if asked (setRedrawOnlyChanges).
// Owned by SdlGraphics.
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/backend/sdl/draw_list.h"
#include "engine/backend/sdl/sdl_texture.h"
#include "engine/backend/sdl/sized_copies.h"
#include "engine/core/renderer.h"

namespace eng {

class SdlRenderer final : public Renderer {
 public:
  /// What the last frames asked SDL for, for tests and the benchmark.
  struct Counters {
    std::uint64_t copies = 0;           ///< images copied pixel for pixel (originals and sized copies)
    std::uint64_t scaled = 0;           ///< images stretched by SDL
    std::uint64_t rotated = 0;          ///< SDL_RenderCopyExF with an angle
    std::uint64_t geometry = 0;         ///< skewed quads through SDL_RenderGeometry
    std::uint64_t fills = 0;            ///< solid rectangles
    std::uint64_t culled = 0;           ///< draws skipped as wholly outside the clip
    std::uint64_t hidden = 0;           ///< draws skipped as wholly under a later opaque one
    std::uint64_t pixels = 0;           ///< pixels of the rectangles the draws issued may touch
    std::uint64_t wholeFrames = 0;      ///< frames drawn whole
    std::uint64_t partFrames = 0;       ///< frames drawn only where they changed (setRedrawOnlyChanges)
    std::uint64_t unchangedFrames = 0;  ///< frames not drawn: the window showed them already
  };

  explicit SdlRenderer(SDL_Renderer* r);
  ~SdlRenderer() override;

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
    return {static_cast<float>(screen_.x) + design.x * sx_,
            static_cast<float>(screen_.y) + (designH_ - design.y) * sy_};
  }
  /// Where the design frame is drawn in the target, as of the last beginFrame / updateMapping.
  [[nodiscard]] SDL_Rect screen() const { return screen_; }
  /// The colour of the window around a phone-shaped screen.
  void setSurroundColour(Color3B c) { surround_ = c; }
  /// What each frame's screen starts as: opaque black unless set (transparent, to read an image back).
  void setClearColour(Color4B c) { clear_ = c; }
  [[nodiscard]] const Counters& counters() const { return counters_; }
  void resetCounters() { counters_ = {}; }
  [[nodiscard]] SDL_Renderer* sdl() const { return r_; }

  /// Draws images at a settled look from copies made at that size (the software renderer's way to draw
  /// fast); `budgetBytes` bounds their memory.
  void useSizedCopies(std::uint32_t format, std::size_t budgetBytes);
  /// The copies, or null when they are not used.
  [[nodiscard]] SizedCopies* sizedCopies() const { return copies_.get(); }
  /// Drops the copies (before the SDL renderer goes).
  void dropSizedCopies() { copies_.reset(); }
  /// Draw into the window only where the frame differs from the last one drawn there; a frame that would
  /// draw what the window shows already is not to be presented (see lastFrameDrawn). Only for a window
  /// whose picture stays as drawn from frame to frame, presented or not.
  void setRedrawOnlyChanges(bool on) { redrawOnlyChanges_ = on; }
  /// Whether the last endFrame drew anything (false: it was the window's picture already).
  [[nodiscard]] bool lastFrameDrawn() const { return lastFrameDrawn_; }
  /// The target keeps its pixels from frame to frame (an off-screen surface).
  void setPersistentTarget(bool on) { persistent_ = on; }
  /// Paint the surround again with the next frame (the target's pixels were changed behind our back).
  void invalidateSurround() { surroundPainted_ = false; }

 private:
  /// Image space (pixels of the quad, y down) to target pixels.
  [[nodiscard]] Affine imageToPixels(const Affine& toWorld, float h) const;
  [[nodiscard]] const SDL_Rect& clipRect() const { return clips_.empty() ? screen_ : clips_.back(); }
  [[nodiscard]] bool outsideClip(const Affine& m, Size size) const;
  void drawAligned(const SdlTexture& tex, const Affine& m, Size size, Color4B color, BlendMode blend);
  void drawStretched(const SdlTexture& tex, const Affine& m, Size size, SDL_Rect placed, int flip, Color4B color,
                     SDL_BlendMode blend);
  void addCopy(SDL_Texture* t, SDL_Rect area, SDL_Rect areaSrc, Color4B color, SDL_BlendMode blend, bool opaque);
  void addQuadGeometry(SDL_Texture* t, const Affine& m, Size size, SDL_Color c, SDL_BlendMode blend);
  void paintSurround();
  void applyClip();
  /// The window still shows the frame last drawn into it, and its textures are those it was drawn with.
  [[nodiscard]] bool windowHoldsLastFrame() const;
  /// Textures and resampled copies freed so far: a new one may take the address of one freed, so a draw
  /// of the last frame's is the same draw now only while none went.
  [[nodiscard]] std::uint64_t texturesGone() const;
  [[nodiscard]] bool letterboxed() const;

  SDL_Renderer* r_;
  SDL_Rect screen_{0, 0, 0, 0};
  Color3B surround_{14, 22, 58};
  Color4B clear_{0, 0, 0, 255};
  float sx_ = 1, sy_ = 1, designH_ = 0;
  int outW_ = 0, outH_ = 0;
  std::vector<SDL_Rect> clips_;
  std::vector<int> clipIndices_;  // each pushed clip's index in the frame's list
  bool clipEmpty_ = false;
  int clipIndex_ = 0;   // the frame's clip in force
  int screenClip_ = 0;  // the screen, the clip when none is pushed
  int targetClip_ = 0;  // the whole target, for the surround
  Counters counters_;
  DrawList list_;
  // The window's frame as last drawn, its size and how many textures had gone by then (redrawOnlyChanges_).
  bool redrawOnlyChanges_ = false;
  bool lastFrameDrawn_ = true;
  DrawList shown_;
  SDL_Point shownSize_{-1, -1};
  std::uint64_t shownTexturesGone_ = 0;
  std::unique_ptr<SizedCopies> copies_;
  bool persistent_ = false;
  // The surround as last painted: where, in what colour, into which target.
  bool surroundPainted_ = false;
  SDL_Rect surroundScreen_{};
  SDL_Point surroundSize_{};
  Color3B surroundColour_{};
  SDL_Texture* surroundTarget_ = nullptr;
};

}  // namespace eng
