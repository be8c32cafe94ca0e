#pragma once
// The same pixels as the game's frames, drawn by the best direct SDL calls: the benchmark's yardstick.
//
// Built from recorded frames (frame_recorder.h). Every image is made once, at the size and in the
// orientation it is drawn, with its tint and opacity already in its pixels, cut to the part that is on the
// window and to its non-transparent pixels; it is then drawn by one SDL_RenderCopy of exactly the
// rectangle that shows (inside its clip), with blending off where it is opaque. Draws hidden under a later
// opaque one, or outside the window or their clip, are left out. Turned images (the sparks of a burst,
// whose size and angle change every frame) are drawn from the image at its own size: with SDL_RenderCopyEx
// where the turn keeps right angles, as two textured triangles (SDL_RenderGeometry) where the window's
// unequal x and y scales skew it.
// The pixels of each image come from the engine drawing it alone, blending off, so the two sides put
// down the same picture; preparing is not measured.
//
// Owns a software renderer over a surface of its own (the engine's target size) and every texture made.
#include <SDL2/SDL.h>

#include <cstddef>
#include <vector>

#include "bench/screens/frame_recorder.h"

namespace eng {
class SdlGraphics;
}

namespace bench {

class DirectFrames {
 public:
  DirectFrames(int width, int height);
  ~DirectFrames();
  DirectFrames(const DirectFrames&) = delete;
  DirectFrames& operator=(const DirectFrames&) = delete;

  /// Prepares every frame; `engine` is the device the frames were drawn with, still alive.
  void prepare(const std::vector<RecordedFrame>& frames, eng::SdlGraphics& engine);
  /// Draws prepared frame i (cleared of nothing: what shows is drawn).
  void draw(std::size_t i) const;
  /// For frames drawn only where they changed: each frame's changed rectangle against the one before,
  /// and frame `first` drawn whole into a picture kept as the window's.
  void prepareInPart(std::size_t first);
  /// Draws prepared frame i only inside its changed rectangle, into the kept picture, then copies that
  /// whole onto the surface; nothing at all when nothing changed.
  void drawChanged(std::size_t i) const;
  /// The rectangle frame i changed (empty: none), after prepareInPart.
  [[nodiscard]] SDL_Rect changedArea(std::size_t i) const { return changed_[i]; }
  [[nodiscard]] std::size_t frameCount() const { return frames_.size(); }
  [[nodiscard]] SDL_Surface* surface() const { return surface_; }

  /// One SDL call of a prepared frame.
  struct Op {
    enum class Kind { Copy, Turned, Skewed, Fill } kind;
    SDL_Texture* texture = nullptr;
    SDL_Rect src{}, dst{};
    SDL_FRect turnedDst{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color color{};
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_Rect clip{};  // Turned and Skewed: what it may touch
    bool opaque = false;
    int firstVertex = 0;  // Skewed: four corners in vertices_
  };

  struct Stats {
    double drawsPerFrame = 0;     ///< SDL calls a frame, on average
    double recordedPerFrame = 0;  ///< images and fills the game asked for a frame, on average
    double pixelsPerFrame = 0;    ///< of the rectangles those calls may touch, on average
    std::size_t images = 0;       ///< textures made
    std::size_t bytes = 0;        ///< their pixels
  };
  [[nodiscard]] const Stats& stats() const { return stats_; }

 private:
  struct Made;
  struct Maker;

  std::vector<Op> prepareFrame(const RecordedFrame& frame, Maker& maker);
  static void dropHidden(std::vector<Op>& ops);
  /// Issues the ops; with `within`, only those that touch it, cut to it.
  void issue(const std::vector<Op>& ops, const SDL_Rect* within) const;

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<SDL_Texture*> owned_;
  std::vector<std::vector<Op>> frames_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<SDL_Rect> changed_;
  SDL_Texture* kept_ = nullptr;
  Stats stats_;
};

/// Pixels of two same-sized ARGB surfaces that differ, and the largest difference of one channel.
struct PixelDifference {
  std::size_t pixels = 0;
  int maxChannel = 0;
};
[[nodiscard]] PixelDifference compareSurfaces(SDL_Surface* a, SDL_Surface* b);

}  // namespace bench
