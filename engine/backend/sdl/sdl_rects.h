#pragma once
// Whole-pixel rectangle arithmetic on SDL_Rect and the placing of aligned quads on whole pixels, shared by
// the renderer, its draw list and the benchmark that draws the same pixels directly.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/math.h"

namespace eng::sdl_rects {

/// The part two rectangles share; zero-sized (at the overlap's corner) when they share none.
[[nodiscard]] inline SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

[[nodiscard]] inline bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

/// Whether the two share a pixel.
[[nodiscard]] inline bool overlap(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h && !empty(a) && !empty(b);
}

/// True when `inner` lies wholly inside `outer`.
[[nodiscard]] inline bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

/// The smallest rectangle holding both; an empty one adds nothing.
[[nodiscard]] inline SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  if (empty(a)) return b;
  if (empty(b)) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

/// Nearest whole pixel.
[[nodiscard]] inline int roundi(float v) { return static_cast<int>(std::lround(v)); }

/// An axis-aligned quad in whole target pixels: `m` maps the quad's `size` onto the target, each edge is
/// rounded on its own (so neighbouring quads meet without gaps or overlaps), and `flip` holds the
/// mirrorings (SDL_RendererFlip bits) that m's axes carry.
struct Placed {
  SDL_Rect dst;
  int flip;
};
[[nodiscard]] inline Placed placeAligned(const Affine& m, Size size) {
  float x0 = m.tx, x1 = m.tx + m.a * size.width, y0 = m.ty, y1 = m.ty + m.d * size.height;
  int flip = SDL_FLIP_NONE;
  if (x1 < x0) {
    std::swap(x0, x1);
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (y1 < y0) {
    std::swap(y0, y1);
    flip |= SDL_FLIP_VERTICAL;
  }
  return {{roundi(x0), roundi(y0), roundi(x1) - roundi(x0), roundi(y1) - roundi(y0)}, flip};
}

}  // namespace eng::sdl_rects
