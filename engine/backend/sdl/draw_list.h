#pragma once
// One frame's draws in target pixels, kept until the frame ends so that what a later opaque draw hides
// is never drawn: the clear under a full-window background, the ad cover under the banner. Copies and
// fills come already cut to their clip (SDL sees only the pixels that show); stretched, turned and
// skewed images keep their whole quad and are cut by SDL's clip rectangle.
//
// A list can be kept as the next frame's "before": runs of its draws (spans: a subtree's, an overlay's)
// are then copied into the next list as they are, where nothing that drew them changed, and a run of
// draws so copied is known to be the same as the one it came from without comparing it.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace eng {

// Plain data, so lists copy as memory does; made value-initialised (DrawOp op{}: a copy, no blending, no
// flip, every number zero) and filled in.
struct DrawOp {
  enum class Kind : std::uint8_t {
    Copy,    // texture src → dst pixel for pixel (dst inside its clip)
    Scaled,  // texture src stretched over dst, mirrored by flip
    Turned,  // texture turned by angle (degrees, clockwise) about the centre of `turned`
    Skewed,  // textured (or, without a texture, solid) triangles
    Fill,    // a solid rectangle (dst inside its clip)
  };
  Kind kind;
  SDL_BlendMode blend;
  SDL_RendererFlip flip;
  bool opaque;  // every pixel of `touches` ends up covered by this draw alone
  SDL_Texture* texture;
  SDL_Color color;
  SDL_Rect src, dst;
  SDL_Rect touches;  // the pixels it may change (inside its clip)
  SDL_FRect turned;
  double angle;
  int clip;                                           // DrawList::clip index in force
  int firstVertex, vertexCount, firstIndex, indices;  // Skewed
};
static_assert(std::is_trivial_v<DrawOp>);

class DrawList {
 public:
  /// What execute() issued, by kind.
  struct Issued {
    std::uint64_t copies = 0, scaled = 0, turned = 0, skewed = 0, fills = 0;
    std::uint64_t pixels = 0;  // of the rectangles they may touch
    std::uint64_t hidden = 0;  // left out inside an area: under a later opaque draw there
    Issued& operator+=(const Issued& o) {
      copies += o.copies;
      scaled += o.scaled;
      turned += o.turned;
      skewed += o.skewed;
      fills += o.fills;
      pixels += o.pixels;
      hidden += o.hidden;
      return *this;
    }
  };
  /// A run of draws, with the clips, vertices and indices added while it was open.
  struct Span {
    int firstOp = 0, endOp = 0, firstClip = 0, endClip = 0;
    int firstVertex = 0, endVertex = 0, firstIndex = 0, endIndex = 0;
    int clipAtStart = 0;     // the clip in force when it opened
    bool clipEmpty = false;  // drawing was shut off by an empty clip when it opened
    bool settled = true;     // nothing in it would be drawn otherwise next time (a look still settling)
  };

  /// Empties the list; it becomes list number `serial` (for the lists repeated from it).
  void clear(std::uint64_t serial = 0);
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

  /// Marks every draw that a later opaque draw wholly covers as hidden; returns how many.
  std::size_t hideCovered();
  /// Issues the draws to SDL in order, but the hidden ones; SDL's clip is left as it was found set to
  /// `restoreClip` (null: none). With `within`, only the draws that touch it and that no later opaque draw
  /// covers there, each cut to it: the picture there, over the rest as it is. Only the draws from `first`
  /// up to (not including) `end`.
  Issued execute(SDL_Renderer* r, const SDL_Rect* restoreClip, const SDL_Rect* within = nullptr, std::size_t first = 0,
                 std::size_t end = SIZE_MAX);
  /// Where this frame's picture can differ from that of `before` (same target, same size, and no texture
  /// freed in between: a new one may take a freed one's address): the pixels of the draws that the two do
  /// not share in the same order (a pixel more around a stretched, turned or skewed one), as at most
  /// kChangedAreas rectangles that do not overlap (changes far apart stay apart). None when the two draw
  /// the same picture.
  ///
  /// With `drawnOver`, the draws this frame adds after the last of `before`'s (a popup coming up over the
  /// screen) are left out of the areas, and *drawnOver is the first of them (the list's size when there
  /// are none): the picture is then the areas drawn again without them, and those draws drawn over all of it.
  static constexpr std::size_t kChangedAreas = 4;
  [[nodiscard]] std::vector<SDL_Rect> changedAreas(const DrawList& before, std::size_t* drawnOver = nullptr) const;

  /// Opens a span at the end of the list, the clip `clipInForce` in force; its index.
  int openSpan(int clipInForce, bool clipEmpty);
  /// Closes span `i` (the last one opened and not closed).
  void closeSpan(int i, bool settled);
  [[nodiscard]] const std::vector<Span>& spans() const { return spans_; }
  /// Whether span `next` starts where span `s` of the same list ends (its draws, clips, vertices and
  /// indices) under the same clip: the two are copied as one.
  [[nodiscard]] static bool follows(const Span& s, const Span& next) {
    return next.firstOp == s.endOp && next.firstClip == s.endClip && next.firstVertex == s.endVertex &&
           next.firstIndex == s.endIndex && next.clipAtStart == s.clipAtStart;
  }
  /// Copies the spans `run` of `from`, each following the one before, to the end of this list, their draws
  /// under `clipInForce` where they were under the clip in force when the first opened. The spans the
  /// copies make take the next indices, in order.
  void repeat(const DrawList& from, const std::vector<int>& run, int clipInForce);

 private:
  struct Clip {
    SDL_Rect rect;
    bool none;
  };
  /// Draws copied, in order, from the list repeated from.
  struct Run {
    std::size_t first, from, count;
  };
  /// Whether draw i of this list and draw j of `before` are the same.
  [[nodiscard]] bool same(std::size_t i, const DrawList& before, std::size_t j) const;
  /// The draw of the list repeated from that draw i was copied from; -1 for one drawn anew.
  [[nodiscard]] long copiedFrom(std::size_t i) const;
  /// The draws of the list that show inside `area`, from the top down; counts those that do not.
  void showingIn(const SDL_Rect& area, std::size_t first, std::size_t end, Issued& n);

  std::vector<DrawOp> ops_;
  std::vector<Clip> clips_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<Span> spans_;
  std::uint64_t serial_ = 0;
  std::uint64_t repeatedFrom_ = 0;  // the serial of the list spans were copied from (0: none)
  std::vector<Run> runs_;
  std::vector<char> hidden_;  // by draw, after hideCovered: wholly under a later opaque one
  std::vector<SDL_Rect> covers_;
  std::vector<std::size_t> showing_;
};

}  // namespace eng
