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

// The pixels a draw may change, as far as a frame drawn in part must reach for it: a copy and a fill put
// down exactly their rectangle; a stretched, turned or skewed image may reach a pixel past the bounds
// worked out for it.
SDL_Rect pixelsReached(const DrawOp& op) {
  const SDL_Rect& t = op.touches;
  if (op.kind == DrawOp::Kind::Copy || op.kind == DrawOp::Kind::Fill || sdl_rects::empty(t)) return t;
  return {t.x - 1, t.y - 1, t.w + 2, t.h + 2};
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
  runs_.clear();
  hidden_.clear();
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
  hidden_.assign(ops_.size(), 0);
  std::size_t hidden = 0;
  // From the top down: each draw is tested against the opaque ones drawn after it.
  for (std::size_t k = ops_.size(); k-- > 0;) {
    const DrawOp& op = ops_[k];
    hidden_[k] = covered(covers_, op.touches);
    if (hidden_[k]) {
      ++hidden;
      continue;
    }
    if (op.opaque) addCover(covers_, op.touches);
  }
  return hidden;
}

bool DrawList::same(std::size_t i, const DrawList& before, std::size_t j) const {
  // A draw copied from `before` is the one it came from; one copied from elsewhere in it may still equal
  // this one, but taking it for different only draws a little more.
  if (repeatedFrom_ != 0 && repeatedFrom_ == before.serial_)
    if (const long from = copiedFrom(i); from >= 0) return static_cast<std::size_t>(from) == j;
  return sameDraw(*this, i, before, j);
}

long DrawList::copiedFrom(std::size_t i) const {
  const auto r =
      std::upper_bound(runs_.begin(), runs_.end(), i, [](std::size_t v, const Run& x) { return v < x.first; });
  if (r == runs_.begin()) return -1;
  const Run& run = *std::prev(r);
  return i < run.first + run.count ? static_cast<long>(run.from + (i - run.first)) : -1;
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
  const bool copiedFromBefore = repeatedFrom_ != 0 && repeatedFrom_ == before.serial_;
  auto run = runs_.begin();
  while (i < n && j < m) {
    // A run of draws copied in order from `before` is the same there, draw for draw.
    if (copiedFromBefore) {
      while (run != runs_.end() && run->first + run->count <= i) ++run;
      if (run != runs_.end() && run->first <= i && run->from + (i - run->first) == j) {
        const std::size_t skip = std::min(run->first + run->count - i, m - j);
        i += skip;
        j += skip;
        continue;
      }
    }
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
    for (; skipNew; --skipNew) addArea(areas, pixelsReached(ops_[i++]));
    for (; skipOld; --skipOld) addArea(areas, pixelsReached(before.ops_[j++]));
  }
  if (drawnOver) *drawnOver = i;  // from here on, nothing of the last frame's is left to match
  for (; i < n && !drawnOver; ++i) addArea(areas, pixelsReached(ops_[i]));
  for (; j < m; ++j) addArea(areas, pixelsReached(before.ops_[j]));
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

// Flattened: whether a push_back a draw is inlined here otherwise depends on what else the compiler sees
// beside this file (the build puts a target's files into one), and not inlined it is a call a draw.
[[gnu::flatten]] void DrawList::repeat(const DrawList& from, const std::vector<int>& run, int clipInForce) {
  if (run.empty()) return;
  const Span& first = from.spans_[static_cast<std::size_t>(run.front())];
  const Span& last = from.spans_[static_cast<std::size_t>(run.back())];
  const int opShift = static_cast<int>(ops_.size()) - first.firstOp;
  const int clipShift = static_cast<int>(clips_.size()) - first.firstClip;
  const int vertexShift = static_cast<int>(vertices_.size()) - first.firstVertex;
  const int indexShift = static_cast<int>(indices_.size()) - first.firstIndex;
  append(clips_, from.clips_, first.firstClip, last.endClip);
  append(vertices_, from.vertices_, first.firstVertex, last.endVertex);
  append(indices_, from.indices_, first.firstIndex, last.endIndex);
  // Draw by draw: spans are short, and the instruction counts our benchmarks go by take a long block copy
  // (rep movsb) byte by byte.
  for (int k = first.firstOp; k < last.endOp; ++k) ops_.push_back(from.ops_[static_cast<std::size_t>(k)]);
  // Where the list so far is laid out as the one repeated from, the copies name the same clips and
  // vertices already: nothing to move.
  if (clipShift != 0 || vertexShift != 0 || indexShift != 0 || clipInForce != first.clipAtStart)
    for (int k = first.firstOp; k < last.endOp; ++k) {
      const int at = k + opShift;
      DrawOp& op = ops_[static_cast<std::size_t>(at)];
      // Clips pushed inside the run came along; any other is the one in force where it started.
      op.clip = op.clip >= first.firstClip && op.clip < last.endClip ? op.clip + clipShift : clipInForce;
      op.firstVertex += vertexShift;
      op.firstIndex += indexShift;
    }
  if (last.endOp > first.firstOp)
    runs_.push_back({static_cast<std::size_t>(first.firstOp + opShift), static_cast<std::size_t>(first.firstOp),
                     static_cast<std::size_t>(last.endOp - first.firstOp)});
  repeatedFrom_ = from.serial_;
  for (const int i : run) {
    Span made = from.spans_[static_cast<std::size_t>(i)];
    made.firstOp += opShift;
    made.endOp += opShift;
    made.firstClip += clipShift;
    made.endClip += clipShift;
    made.firstVertex += vertexShift;
    made.endVertex += vertexShift;
    made.firstIndex += indexShift;
    made.endIndex += indexShift;
    made.clipAtStart = clipInForce;
    spans_.push_back(made);
  }
}

void DrawList::showingIn(const SDL_Rect& within, std::size_t first, std::size_t end, Issued& n) {
  showing_.clear();
  covers_.clear();
  const bool hid = !hidden_.empty();
  for (std::size_t k = end; k-- > first;) {
    const DrawOp& op = ops_[k];
    if (!sdl_rects::overlap(op.touches, within) || (hid && hidden_[k])) continue;
    const SDL_Rect cut = intersect(op.touches, within);
    if (covered(covers_, cut)) {
      ++n.hidden;
      continue;
    }
    if (op.opaque) addCover(covers_, cut);
    showing_.push_back(k);
  }
}

DrawList::Issued DrawList::execute(SDL_Renderer* r, const SDL_Rect* restoreClip, const SDL_Rect* within,
                                   std::size_t first, std::size_t end) {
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
  // Inside an area only what shows there, from the bottom up; else the whole range but what is hidden.
  end = std::min(end, ops_.size());
  if (first > end) first = end;
  if (within) showingIn(*within, first, end, n);
  const std::size_t count = within ? showing_.size() : end - first;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t at = within ? showing_[count - 1 - k] : first + k;
    if (at < hidden_.size() && hidden_[at]) continue;
    const DrawOp& op = ops_[at];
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
