#include "engine/backend/sdl/draw_list.h"

#include <algorithm>
#include <cstring>

#include "engine/backend/sdl/sdl_rects.h"

namespace eng {
namespace {

using sdl_rects::contains;
using sdl_rects::intersect;
using sdl_rects::unite;

// The few largest opaque rectangles are all that is worth testing against.
constexpr std::size_t kCovers = 8;

long area(const SDL_Rect& r) { return static_cast<long>(r.w) * r.h; }

// SDL's rectangles, colours and vertices are packed plain numbers: byte for byte is value for value (a
// float that differs only in its bytes, -0 against 0, is drawn again: never wrong, at worst redrawn).
template <typename T>
bool sameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

// Draw `i` of `a` and draw `j` of `b` put down the same pixels: field by field (a DrawOp's padding is not
// part of its value), with their clips and geometry compared by value, not by index.
bool sameDraw(const DrawList& a, std::size_t i, const DrawList& b, std::size_t j) {
  const DrawOp& x = a.ops()[i];
  const DrawOp& y = b.ops()[j];
  const bool same = x.kind == y.kind && x.blend == y.blend && x.flip == y.flip && x.texture == y.texture &&
                    sameBytes(x.color, y.color) && sameBytes(x.src, y.src) && sameBytes(x.dst, y.dst) &&
                    sameBytes(x.turned, y.turned) && x.angle == y.angle && sameBytes(x.touches, y.touches) &&
                    x.vertexCount == y.vertexCount && x.indices == y.indices &&
                    a.unclipped(x.clip) == b.unclipped(y.clip) && sameBytes(a.clip(x.clip), b.clip(y.clip));
  if (!same || x.kind != DrawOp::Kind::Skewed) return same;
  const auto& va = a.vertexData();
  const auto& vb = b.vertexData();
  const auto& ia = a.indexData();
  const auto& ib = b.indexData();
  return std::memcmp(&va[static_cast<std::size_t>(x.firstVertex)], &vb[static_cast<std::size_t>(y.firstVertex)],
                     sizeof(SDL_Vertex) * static_cast<std::size_t>(x.vertexCount)) == 0 &&
         std::memcmp(&ia[static_cast<std::size_t>(x.firstIndex)], &ib[static_cast<std::size_t>(y.firstIndex)],
                     sizeof(int) * static_cast<std::size_t>(x.indices)) == 0;
}

// Adds `r` to at most DrawList::kChangedAreas rectangles that do not overlap: it merges with those it
// overlaps, and when there are too many, the two whose union is smallest become one.
void addArea(std::vector<SDL_Rect>& areas, SDL_Rect r) {
  if (sdl_rects::empty(r)) return;
  for (auto it = areas.begin(); it != areas.end();) {
    if (!sdl_rects::empty(intersect(*it, r))) {
      r = unite(r, *it);
      areas.erase(it);
      it = areas.begin();  // the grown rectangle may now overlap one already passed
    } else {
      ++it;
    }
  }
  areas.push_back(r);
  if (areas.size() <= DrawList::kChangedAreas) return;
  std::size_t bestI = 0, bestJ = 1;
  long best = -1;
  for (std::size_t i = 0; i < areas.size(); ++i)
    for (std::size_t j = i + 1; j < areas.size(); ++j)
      if (const long a = area(unite(areas[i], areas[j])); best < 0 || a < best) {
        best = a;
        bestI = i;
        bestJ = j;
      }
  const SDL_Rect merged = unite(areas[bestI], areas[bestJ]);
  areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bestJ));
  areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bestI));
  addArea(areas, merged);
}

}  // namespace

void DrawList::clear() {
  ops_.clear();
  clips_.clear();
  vertices_.clear();
  indices_.clear();
}

int DrawList::addClip(const SDL_Rect& r, bool unclipped) {
  clips_.push_back({r, unclipped});
  return static_cast<int>(clips_.size()) - 1;
}

std::size_t DrawList::dropHidden() {
  covers_.clear();
  kept_.clear();
  std::size_t dropped = 0;
  // From the top down: each draw is tested against the opaque ones drawn after it.
  for (auto it = ops_.rbegin(); it != ops_.rend(); ++it) {
    const SDL_Rect& visible = it->touches;
    const bool hidden =
        std::any_of(covers_.begin(), covers_.end(), [&](const SDL_Rect& c) { return contains(c, visible); });
    if (hidden) {
      ++dropped;
      continue;
    }
    if (it->opaque) {
      if (covers_.size() < kCovers) {
        covers_.push_back(visible);
      } else {
        auto smallest = std::min_element(covers_.begin(), covers_.end(),
                                         [](const SDL_Rect& a, const SDL_Rect& b) { return area(a) < area(b); });
        if (area(*smallest) < area(visible)) *smallest = visible;
      }
    }
    kept_.push_back(*it);
  }
  if (dropped) ops_.assign(kept_.rbegin(), kept_.rend());
  return dropped;
}

std::vector<SDL_Rect> DrawList::changedAreas(const DrawList& before, std::size_t* drawnOver) const {
  // Draws both frames make, in the same order relative to each other, put down the same pixels wherever
  // no other draw differs; so the pixels that can change are those of the draws left over when the two
  // lists are matched in order. The match is greedy, resynchronising within a few draws: a draw that
  // moved to the top (a lifted ball) or came and went costs its own pixels, not everything after it.
  constexpr std::size_t kLookAhead = 16;
  const std::size_t n = ops_.size(), m = before.ops_.size();
  std::vector<SDL_Rect> areas;
  std::size_t i = 0, j = 0;
  while (i < n && j < m) {
    if (sameDraw(*this, i, before, j)) {
      ++i;
      ++j;
      continue;
    }
    std::size_t skipNew = 0, skipOld = 0;
    for (std::size_t d = 1; d <= kLookAhead && !skipNew && !skipOld; ++d) {
      if (j + d < m && sameDraw(*this, i, before, j + d))
        skipOld = d;
      else if (i + d < n && sameDraw(*this, i + d, before, j))
        skipNew = d;
    }
    if (!skipNew && !skipOld) skipNew = skipOld = 1;  // no match near: both differ
    for (; skipNew; --skipNew) addArea(areas, ops_[i++].touches);
    for (; skipOld; --skipOld) addArea(areas, before.ops_[j++].touches);
  }
  if (drawnOver) *drawnOver = i;  // from here on, nothing of the last frame's is left to match
  for (; i < n && !drawnOver; ++i) addArea(areas, ops_[i].touches);
  for (; j < m; ++j) addArea(areas, before.ops_[j].touches);
  return areas;
}

DrawList::Issued DrawList::execute(SDL_Renderer* r, const SDL_Rect* restoreClip, const SDL_Rect* within,
                                   std::size_t first, std::size_t end) const {
  Issued n;
  int current = -1;
  auto useClip = [&](int i) {
    if (i == current) return;
    current = i;
    const Clip& c = clips_[static_cast<std::size_t>(i)];
    if (within) {
      const SDL_Rect cut = c.none ? *within : intersect(c.rect, *within);
      SDL_RenderSetClipRect(r, &cut);
    } else {
      SDL_RenderSetClipRect(r, c.none ? nullptr : &c.rect);
    }
  };
  for (std::size_t k = first; k < std::min(end, ops_.size()); ++k) {
    const DrawOp& op = ops_[k];
    const SDL_Rect touched = within ? intersect(op.touches, *within) : op.touches;
    if (within && sdl_rects::empty(touched)) continue;
    useClip(op.clip);
    n.pixels += static_cast<std::uint64_t>(touched.w) * static_cast<std::uint64_t>(touched.h);
    switch (op.kind) {
      case DrawOp::Kind::Copy:
      case DrawOp::Kind::Scaled:
        SDL_SetTextureBlendMode(op.texture, op.blend);
        SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
        SDL_SetTextureAlphaMod(op.texture, op.color.a);
        if (op.flip == SDL_FLIP_NONE)
          SDL_RenderCopy(r, op.texture, &op.src, &op.dst);
        else
          SDL_RenderCopyEx(r, op.texture, &op.src, &op.dst, 0.0, nullptr, op.flip);
        ++(op.kind == DrawOp::Kind::Copy ? n.copies : n.scaled);
        break;
      case DrawOp::Kind::Turned:
        SDL_SetTextureBlendMode(op.texture, op.blend);
        SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
        SDL_SetTextureAlphaMod(op.texture, op.color.a);
        SDL_RenderCopyExF(r, op.texture, nullptr, &op.turned, op.angle, nullptr, op.flip);
        ++n.turned;
        break;
      case DrawOp::Kind::Skewed:
        if (op.texture)
          SDL_SetTextureBlendMode(op.texture, op.blend);
        else
          SDL_SetRenderDrawBlendMode(r, op.blend);
        SDL_RenderGeometry(r, op.texture, &vertices_[static_cast<std::size_t>(op.firstVertex)], op.vertexCount,
                           &indices_[static_cast<std::size_t>(op.firstIndex)], op.indices);
        ++n.skewed;
        break;
      case DrawOp::Kind::Fill:
        SDL_SetRenderDrawBlendMode(r, op.blend);
        SDL_SetRenderDrawColor(r, op.color.r, op.color.g, op.color.b, op.color.a);
        SDL_RenderFillRect(r, &op.dst);
        ++n.fills;
        break;
    }
  }
  SDL_RenderSetClipRect(r, restoreClip);
  return n;
}

}  // namespace eng
