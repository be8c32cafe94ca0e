#include "engine/backend/sdl/draw_list.h"

#include <algorithm>

#include "engine/backend/sdl/sdl_rects.h"

namespace eng {
namespace {

using sdl_rects::contains;

// The few largest opaque rectangles are all that is worth testing against.
constexpr std::size_t kCovers = 8;

long area(const SDL_Rect& r) { return static_cast<long>(r.w) * r.h; }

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

DrawList::Issued DrawList::execute(SDL_Renderer* r, const SDL_Rect* restoreClip) const {
  Issued n;
  int current = -1;
  auto useClip = [&](int i) {
    if (i == current) return;
    current = i;
    const Clip& c = clips_[static_cast<std::size_t>(i)];
    SDL_RenderSetClipRect(r, c.none ? nullptr : &c.rect);
  };
  for (const DrawOp& op : ops_) {
    useClip(op.clip);
    n.pixels += static_cast<std::uint64_t>(op.touches.w) * static_cast<std::uint64_t>(op.touches.h);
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
        if (op.texture) SDL_SetTextureBlendMode(op.texture, op.blend);
        else SDL_SetRenderDrawBlendMode(r, op.blend);
        SDL_RenderGeometry(r, op.texture, &vertices_[static_cast<std::size_t>(op.firstVertex)],
                           op.vertexCount,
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
