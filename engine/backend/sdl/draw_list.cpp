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

void DrawList::clear(std::uint64_t serial) {
  ops_.clear();
  clips_.clear();
  vertices_.clear();
  indices_.clear();
  spans_.clear();
  serial_ = serial;
  repeatedFrom_ = 0;
}

int DrawList::addClip(const SDL_Rect& r, bool unclipped) {
  clips_.push_back({r, unclipped});
  return static_cast<int>(clips_.size()) - 1;
}

namespace {
// Adds `r` to the few largest opaque rectangles worth testing against.
void addCover(std::vector<SDL_Rect>& covers, const SDL_Rect& r) {
  if (covers.size() < kCovers) {
    covers.push_back(r);
    return;
  }
  auto smallest = std::min_element(covers.begin(), covers.end(),
                                   [](const SDL_Rect& a, const SDL_Rect& b) { return area(a) < area(b); });
  if (area(*smallest) < area(r)) *smallest = r;
}

bool covered(const std::vector<SDL_Rect>& covers, const SDL_Rect& r) {
  return std::any_of(covers.begin(), covers.end(), [&](const SDL_Rect& c) { return contains(c, r); });
}
}  // namespace

std::size_t DrawList::hideCovered() {
  covers_.clear();
  std::size_t hidden = 0;
  // From the top down: each draw is tested against the opaque ones drawn after it.
  for (auto it = ops_.rbegin(); it != ops_.rend(); ++it) {
    it->hidden = covered(covers_, it->touches);
    if (it->hidden) {
      ++hidden;
      continue;
    }
    if (it->opaque) addCover(covers_, it->touches);
  }
  return hidden;
}

bool DrawList::same(std::size_t i, const DrawList& before, std::size_t j) const {
  // A draw copied from `before` is the one it came from; one copied from elsewhere in it may still equal
  // this one, but taking it for different only draws a little more.
  if (repeatedFrom_ != 0 && repeatedFrom_ == before.serial_ && ops_[i].from >= 0)
    return static_cast<std::size_t>(ops_[i].from) == j;
  return sameDraw(*this, i, before, j);
}

std::vector<SDL_Rect> DrawList::changedAreas(const DrawList& before) const {
  // Draws both frames make, in the same order relative to each other, put down the same pixels wherever
  // no other draw differs; so the pixels that can change are those of the draws left over when the two
  // lists are matched in order. The match is greedy, resynchronising within a few draws: a draw that
  // moved to the top (a lifted ball) or came and went costs its own pixels, not everything after it.
  constexpr std::size_t kLookAhead = 16;
  const std::size_t n = ops_.size(), m = before.ops_.size();
  std::vector<SDL_Rect> areas;
  std::size_t i = 0, j = 0;
  const bool copiedFromBefore = repeatedFrom_ != 0 && repeatedFrom_ == before.serial_;
  while (i < n && j < m) {
    // A run of draws copied in order from `before` is the same there, draw for draw.
    if (copiedFromBefore)
      while (i < n && j < m && ops_[i].from >= 0 && static_cast<std::size_t>(ops_[i].from) == j) {
        ++i;
        ++j;
      }
    if (i == n || j == m) break;
    if (same(i, before, j)) {
      ++i;
      ++j;
      continue;
    }
    std::size_t skipNew = 0, skipOld = 0;
    for (std::size_t d = 1; d <= kLookAhead && !skipNew && !skipOld; ++d) {
      if (j + d < m && same(i, before, j + d))
        skipOld = d;
      else if (i + d < n && same(i + d, before, j))
        skipNew = d;
    }
    if (!skipNew && !skipOld) skipNew = skipOld = 1;  // no match near: both differ
    for (; skipNew; --skipNew) addArea(areas, ops_[i++].touches);
    for (; skipOld; --skipOld) addArea(areas, before.ops_[j++].touches);
  }
  for (; i < n; ++i) addArea(areas, ops_[i].touches);
  for (; j < m; ++j) addArea(areas, before.ops_[j].touches);
  return areas;
}

int DrawList::openSpan(int clipInForce, bool clipEmpty) {
  Span s;
  s.firstOp = s.endOp = static_cast<int>(ops_.size());
  s.firstClip = s.endClip = static_cast<int>(clips_.size());
  s.firstVertex = s.endVertex = static_cast<int>(vertices_.size());
  s.firstIndex = s.endIndex = static_cast<int>(indices_.size());
  s.clipAtStart = clipInForce;
  s.clipEmpty = clipEmpty;
  spans_.push_back(s);
  return static_cast<int>(spans_.size()) - 1;
}

void DrawList::closeSpan(int i, bool settled) {
  Span& s = spans_[static_cast<std::size_t>(i)];
  s.endOp = static_cast<int>(ops_.size());
  s.endClip = static_cast<int>(clips_.size());
  s.endVertex = static_cast<int>(vertices_.size());
  s.endIndex = static_cast<int>(indices_.size());
  s.settled = settled;
}

namespace {
template <typename T>
void append(std::vector<T>& to, const std::vector<T>& from, int first, int end) {
  if (end > first) to.insert(to.end(), from.begin() + first, from.begin() + end);
}
}  // namespace

int DrawList::repeat(const DrawList& from, int i, int clipInForce) {
  const Span s = from.spans_[static_cast<std::size_t>(i)];
  Span made = s;
  made.firstOp = static_cast<int>(ops_.size());
  made.firstClip = static_cast<int>(clips_.size());
  made.firstVertex = static_cast<int>(vertices_.size());
  made.firstIndex = static_cast<int>(indices_.size());
  made.clipAtStart = clipInForce;
  append(clips_, from.clips_, s.firstClip, s.endClip);
  append(vertices_, from.vertices_, s.firstVertex, s.endVertex);
  append(indices_, from.indices_, s.firstIndex, s.endIndex);
  append(ops_, from.ops_, s.firstOp, s.endOp);
  const int vertexShift = made.firstVertex - s.firstVertex, indexShift = made.firstIndex - s.firstIndex;
  for (int k = s.firstOp; k < s.endOp; ++k) {
    DrawOp& op = ops_[static_cast<std::size_t>(made.firstOp + k - s.firstOp)];
    // Clips pushed inside the span came along; any other is the one in force where it opened.
    op.clip = op.clip >= s.firstClip && op.clip < s.endClip ? made.firstClip + (op.clip - s.firstClip) : clipInForce;
    op.firstVertex += vertexShift;
    op.firstIndex += indexShift;
    op.from = k;
    op.hidden = false;
  }
  repeatedFrom_ = from.serial_;
  made.endOp = static_cast<int>(ops_.size());
  made.endClip = static_cast<int>(clips_.size());
  made.endVertex = s.endVertex + vertexShift;
  made.endIndex = s.endIndex + indexShift;
  spans_.push_back(made);
  return static_cast<int>(spans_.size()) - 1;
}

void DrawList::showingIn(const SDL_Rect& within, Issued& n) {
  showing_.clear();
  covers_.clear();
  for (std::size_t k = ops_.size(); k-- > 0;) {
    const DrawOp& op = ops_[k];
    if (op.hidden || !sdl_rects::overlap(op.touches, within)) continue;
    const SDL_Rect cut = intersect(op.touches, within);
    if (covered(covers_, cut)) {
      ++n.hidden;
      continue;
    }
    if (op.opaque) addCover(covers_, cut);
    showing_.push_back(k);
  }
}

DrawList::Issued DrawList::execute(SDL_Renderer* r, const SDL_Rect* restoreClip, const SDL_Rect* within) {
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
  // Inside an area only what shows there, from the bottom up; else the whole list but what is hidden.
  if (within) showingIn(*within, n);
  const std::size_t count = within ? showing_.size() : ops_.size();
  for (std::size_t k = 0; k < count; ++k) {
    const DrawOp& op = within ? ops_[showing_[count - 1 - k]] : ops_[k];
    if (op.hidden) continue;
    const SDL_Rect touched = within ? intersect(op.touches, *within) : op.touches;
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
