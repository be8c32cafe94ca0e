#pragma once
// SdlRenderer draws engine primitives with an SDL_Renderer, mapping design units (origin bottom left)
// onto the view's screen inside the render target with exact fit. It draws the pixels, not the work: each
// way it saves work is a function of its own below (leaveOutHidden, cutToClip, drawTurned and
// drawAsTriangles, drawFromSizedCopy, inkQuad in the source, paintSurround, areasToDraw, showsAlready,
// repeatSpan, and the kept picture of setKeepPicture), with the reason beside it. Owned by SdlGraphics.
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/backend/sdl/draw_list.h"
#include "engine/backend/sdl/kept_picture.h"
#include "engine/backend/sdl/sdl_rects.h"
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
    std::uint64_t repeated = 0;         ///< draws put down again from the last frame's spans
  };

  explicit SdlRenderer(SDL_Renderer* r);
  ~SdlRenderer() override;

  /// True when redrawing only changes, the target is the window, and nothing that shows has changed
  /// since the frame it shows was drawn: the same picture count, target size, screen (a shake moves it),
  /// colours and textures, and no image that would now be drawn from a copy made at its size.
  bool showsAlready(const View* view, double time, std::uint64_t pictureCount) override;
  void beginFrame(const View* view, double time) override;
  void drawTexture(const Texture& tex, const Affine& toWorld, Size size, Color4B color, BlendMode blend) override;
  void fillRect(const Affine& toWorld, Size size, Color4B color) override;
  void pushClip(const Rect& designRect) override;
  void popClip() override;
  void endFrame() override;
  /// Spans are kept while redrawing only changes, for the window's frames.
  [[nodiscard]] bool keepsSpans() const override;
  Span beginSpan() override;
  bool endSpan(Span s) override;
  /// The list the window shows, in a frame mapped as that one was and with every texture it names still
  /// there.
  [[nodiscard]] std::uint64_t repeatableFrame() const override { return repeatable_ ? shownSerial_ : 0; }
  /// A subtree or overlay that did not change is not asked to draw again: its draws of the last frame are
  /// copied into this one, and known to be the same without being compared.
  Span repeatSpan(Span s) override;

  /// Re-reads the target size and maps the design frame onto the screen of `view` (null: the whole target)
  /// at game time `time` (beginFrame does this).
  void updateMapping(const View* view, double time);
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
  /// whose picture stays as drawn from frame to frame, presented or not, or with setKeepPicture. Turned
  /// on again, it starts from a frame drawn whole.
  void setRedrawOnlyChanges(bool on);
  /// Draws the window's frames into a picture of our own that stays from frame to frame (kept_picture.h),
  /// for a window whose buffers are swapped when presented: showKeptPicture() puts it on the window.
  void setKeepPicture(bool on);
  /// Copies the kept picture onto the window, whole (after endFrame, before presenting; also for a frame
  /// not drawn, whose picture the window shows no longer once presented). False when there is none: the
  /// frame was drawn on the window itself.
  bool showKeptPicture();
  /// The kept picture's pixels are lost (the renderer's targets were reset): the next frame is whole.
  void forgetKeptPicture();
  /// Whether the last endFrame drew anything (false: it was the window's picture already).
  [[nodiscard]] bool lastFrameDrawn() const { return lastFrameDrawn_; }
  /// The target keeps its pixels from frame to frame (an off-screen surface).
  void setPersistentTarget(bool on) { persistent_ = on; }
  /// Paint the surround again with the next frame (the target's pixels were changed behind our back).
  void invalidateSurround() { surroundPainted_ = false; }

 private:
  // ---- The ways work is saved ----------------------------------------------------------------------
  /// A frame's draws are kept until it ends so that whatever a later opaque draw wholly covers is never
  /// drawn: the clear under a full-window background, the ad cover under the banner.
  void leaveOutHidden();
  /// Copies and fills are cut to their clip before SDL sees them: nothing larger than the window reaches
  /// SDL's stretcher, which would go through a temporary surface.
  [[nodiscard]] SDL_Rect cutToClip(const SDL_Rect& area) const { return sdl_rects::intersect(area, clipRect()); }
  /// On a GPU, turned images go to SDL turned; the software renderer turns them only through a temporary
  /// surface, so there they are drawn as triangles (drawAsTriangles).
  void drawTurned(SDL_Texture* t, const Affine& m, Size size, Color4B color, SDL_BlendMode blend);
  /// Skewed quads as textured triangles, in tiles (SDL's software rasteriser overflows on large ones).
  void drawAsTriangles(SDL_Texture* t, const Affine& m, Size size, SDL_Color c, SDL_BlendMode blend);
  /// On a software target, an image drawn at a settled size, mirroring or tint comes from a copy made once
  /// at that look (sized_copies.h): a plain copy of pixels instead of SDL's scaler every frame. False when
  /// it is to be drawn directly.
  bool drawFromSizedCopy(const SdlTexture& tex, SDL_Rect placed, int flip, Color4B color, BlendMode blend);
  /// Around a phone-shaped screen the window's surround is painted only where it shows, and on a target
  /// that keeps its pixels (off screen) only when it changed.
  void paintSurround();
  /// Over the last frame's picture only the pixels where this frame's draws differ from it are drawn
  /// again (a pixel more around a stretched, turned or skewed draw); none when nothing differs. Null: the
  /// frame is drawn whole. `drawnOver` is where the draws added over all of the last frame's begin (a popup
  /// coming up): those are drawn over the picture as it is (the list's size when there are none).
  [[nodiscard]] std::optional<std::vector<SDL_Rect>> areasToDraw(std::size_t* drawnOver);
  /// Draws the frame's list: whole, or the draws before `drawnOver` only inside `areas`, each from the
  /// bottom up, and then those from `drawnOver` on.
  void execute(const std::optional<std::vector<SDL_Rect>>& areas, std::size_t drawnOver);
  /// The frame just drawn for the window becomes the one the next is compared with.
  void rememberShown();
  /// Copies the spans waiting to be repeated into the frame's list.
  void flushRepeats();
  /// Whether a frame drawn now maps onto the target as the one shown was (size, screen, colours).
  [[nodiscard]] bool mappedAsShown() const;

  /// Image space (pixels of the quad, y down) to target pixels.
  [[nodiscard]] Affine imageToPixels(const Affine& toWorld, float h) const;
  [[nodiscard]] const SDL_Rect& clipRect() const { return clips_.empty() ? screen_ : clips_.back(); }
  [[nodiscard]] bool outsideClip(const Affine& m, Size size) const;
  void drawAligned(const SdlTexture& tex, const Affine& m, Size size, Color4B color, BlendMode blend);
  void drawStretched(const SdlTexture& tex, const Affine& m, Size size, SDL_Rect placed, int flip, Color4B color,
                     SDL_BlendMode blend);
  void addCopy(SDL_Texture* t, SDL_Rect area, SDL_Rect areaSrc, Color4B color, SDL_BlendMode blend, bool opaque);
  void applyClip();
  /// The window (or its kept picture) still shows the frame last drawn into it, and its textures are
  /// those it was drawn with.
  [[nodiscard]] bool windowHoldsLastFrame() const;
  /// Forgets the frame the window shows: the next is drawn whole.
  void forgetShown();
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
  bool forWindow_ = false;  // the frame being drawn is the window's (into the kept picture, when kept)
  DrawList shown_;
  SDL_Point shownSize_{-1, -1};
  // The window's lists are numbered; spans of the shown one can be repeated while repeatable_.
  std::uint64_t lists_ = 0, listSerial_ = 0, shownSerial_ = 0;
  std::uint64_t shownTexturesGone_ = 0;
  bool repeatable_ = false;
  std::vector<std::size_t> spanDirectDraws_;  // of each open span, the looks drawn directly when it opened
  // Spans of the shown list to be repeated, each following the one before: copied as one run as soon as
  // anything else is drawn (flushRepeats), under the clip that was in force.
  std::vector<int> pendingRun_;
  int pendingClip_ = 0;
  // What the shown frame was drawn at: its picture count (when the director gave one) and its mapping.
  std::optional<std::uint64_t> frameCount_, shownCount_;
  SDL_Rect shownScreen_{};
  float shownSx_ = 0, shownSy_ = 0, shownDesignH_ = 0;
  Color3B shownSurround_{};
  Color4B shownClear_{};
  bool unsettledLooks_ = false;  // an image drawn directly would come from a sized copy next time
  bool keepPicture_ = false;
  std::unique_ptr<KeptPicture> kept_;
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
