#pragma once
// One frame's draws in target pixels, kept until the frame ends so that what a later opaque draw hides
// is never drawn: the clear under a full-window background, the ad cover under the banner. Copies and
// fills come already cut to their clip (SDL sees only the pixels that show); stretched, turned and
// skewed images keep their whole quad and are cut by SDL's clip rectangle.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

struct DrawOp {
  enum class Kind : std::uint8_t {
    Copy,    // texture src → dst pixel for pixel (dst inside its clip)
    Scaled,  // texture src stretched over dst, mirrored by flip
    Turned,  // texture turned by angle (degrees, clockwise) about the centre of `turned`
    Skewed,  // textured (or, without a texture, solid) triangles
    Fill,    // a solid rectangle (dst inside its clip)
  };
  Kind kind = Kind::Copy;
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  bool opaque = false;  // every pixel of `touches` ends up covered by this draw alone
  SDL_Texture* texture = nullptr;
  SDL_Color color{255, 255, 255, 255};
  SDL_Rect src{}, dst{};
  SDL_Rect touches{};  // the pixels it may change (inside its clip)
  SDL_FRect turned{};
  double angle = 0;
  int clip = 0;                                                       // DrawList::clip index in force
  int firstVertex = 0, vertexCount = 0, firstIndex = 0, indices = 0;  // Skewed
};

class DrawList {
 public:
  /// What execute() issued, by kind.
  struct Issued {
    std::uint64_t copies = 0, scaled = 0, turned = 0, skewed = 0, fills = 0;
    std::uint64_t pixels = 0;  // of the rectangles they may touch
    Issued& operator+=(const Issued& o) {
      copies += o.copies;
      scaled += o.scaled;
      turned += o.turned;
      skewed += o.skewed;
      fills += o.fills;
      pixels += o.pixels;
      return *this;
    }
  };

  void clear();
  /// A clip rectangle (target pixels) draws can refer to; a null-sized target means "no clip at all".
  int addClip(const SDL_Rect& r, bool unclipped = false);
  [[nodiscard]] const SDL_Rect& clip(int i) const { return clips_[static_cast<std::size_t>(i)].rect; }
  [[nodiscard]] bool unclipped(int i) const { return clips_[static_cast<std::size_t>(i)].none; }
  void add(const DrawOp& op) { ops_.push_back(op); }
  std::vector<SDL_Vertex>& vertices() { return vertices_; }
  std::vector<int>& indices() { return indices_; }
  [[nodiscard]] const std::vector<DrawOp>& ops() const { return ops_; }
  [[nodiscard]] const std::vector<SDL_Vertex>& vertexData() const { return vertices_; }
  [[nodiscard]] const std::vector<int>& indexData() const { return indices_; }

  /// Drops every draw that a later opaque draw wholly covers; returns how many went.
  std::size_t dropHidden();
  /// Issues the draws to SDL in order; SDL's clip is left as it was found set to `restoreClip` (null: none).
  /// With `within`, only the draws that touch it, each cut to it: the picture there, over the rest as it is.
  /// Only the draws from `first` up to (not including) `end`.
  Issued execute(SDL_Renderer* r, const SDL_Rect* restoreClip, const SDL_Rect* within = nullptr, std::size_t first = 0,
                 std::size_t end = SIZE_MAX) const;
  /// Where this frame's picture can differ from that of `before` (same target, same size, and no texture
  /// freed in between: a new one may take a freed one's address): the pixels of the draws that the two do
  /// not share in the same order, as at most kChangedAreas rectangles that do not overlap (changes far
  /// apart stay apart). None when the two draw the same picture.
  ///
  /// With `drawnOver`, the draws this frame adds after the last of `before`'s (a popup coming up over the
  /// screen) are left out of the areas, and *drawnOver is the first of them (the list's size when there
  /// are none): the picture is then the areas drawn again without them, and those draws drawn over all of it.
  static constexpr std::size_t kChangedAreas = 4;
  [[nodiscard]] std::vector<SDL_Rect> changedAreas(const DrawList& before, std::size_t* drawnOver = nullptr) const;

 private:
  struct Clip {
    SDL_Rect rect;
    bool none;
  };
  std::vector<DrawOp> ops_;
  std::vector<Clip> clips_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<DrawOp> kept_;
  std::vector<SDL_Rect> covers_;
};

}  // namespace eng
