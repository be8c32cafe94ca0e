/*
 * Keeps ready-made copies of images, each for one combination of size, mirroring, tint and visible
 * part. find() builds a key from the texture's serial and the look, returns a stored copy if there
 * is one, and otherwise decides from the image's recent history whether to make one or leave the
 * draw to the caller. New copies come from make(), which resamples the source, or from tint(),
 * which recolours an untinted copy already stored. endFrame() has to close each frame, because
 * both the history and the ages of the copies are measured by the counter it advances.
 */
#include "engine/backend/sdl/sized_copies.h"

#include <algorithm>

#include "engine/backend/sdl/sdl_texture.h"

namespace eng {
namespace {

// Counts the zero bits below the mask: 0x00FF0000 gives 16. An empty mask gives 32, the bound that
// ends the loop.
int shiftOf(Uint32 mask) {
  int shift = 0;
  while (shift < 32 && ((mask >> shift) & 1u) == 0) ++shift;
  return shift;
}

ChannelShifts channelsOf(std::uint32_t format) {
  int bpp = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  // Pixels are handled as 32-bit words with alpha, so any other format yields default shifts.
  if (!SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) || bpp != 32 || a == 0) return {};
  return {shiftOf(r), shiftOf(g), shiftOf(b), shiftOf(a)};
}

}  // namespace

// Multiplication binds before the xor, so each field is mixed into the scaled hash so far.
// Collisions cost only time, as Key's equality compares all fields.
std::size_t SizedCopies::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<std::uint64_t>()(k.serial);
  for (const int v : {k.w, k.h, static_cast<int>(k.tint), k.flips, k.part.x, k.part.y, k.part.w, k.part.h})
    h = h * 1000003u ^ static_cast<std::size_t>(static_cast<unsigned>(v));
  return h;
}

SizedCopies::SizedCopies(SDL_Renderer* renderer, std::uint32_t format, std::size_t budgetBytes)
    : renderer_(renderer), format_(format), channels_(channelsOf(format)), budget_(budgetBytes) {}

SizedCopies::~SizedCopies() { clear(); }

// Entries without a texture are not counted as gone. The frame counter and the totals carry on, so
// the object can be used again afterwards.
void SizedCopies::clear() {
  for (auto& [key, e] : entries_) {
    if (!e.copy.texture) continue;
    SDL_DestroyTexture(e.copy.texture);
    ++gone_;
  }
  entries_.clear();
  asked_.clear();
  bytes_ = 0;
}

// The tint is packed with red in the top byte: (255, 128, 0, 255) becomes 0xFF8000FF. Mirroring
// both ways gives flips 3.
SizedCopies::Key SizedCopies::keyOf(const SdlTexture& tex, const Look& look) const {
  return {tex.serial(),
          look.w,
          look.h,
          static_cast<std::uint32_t>(look.tint.r) << 24 | static_cast<std::uint32_t>(look.tint.g) << 16 |
              static_cast<std::uint32_t>(look.tint.b) << 8 | look.tint.a,
          (look.flipX ? 1 : 0) | (look.flipY ? 2 : 0),
          look.part};
}

const SizedCopies::Copy* SizedCopies::find(const SdlTexture& tex, const Look& look) {
  const Key key = keyOf(tex, look);
  Asked& asked = asked_[key.serial];
  // The first request for an image in a frame rolls its history forward. Last asked in frame 7 and
  // now in 8, its missed looks become missedBefore; now in 9, the gap empties them and alsoBefore
  // is false, so the look counts as settled at once. Frame 0 means never asked, since counting
  // starts at 1.
  if (asked.frame != frame_) {
    asked.alsoBefore = asked.frame != 0 && asked.frame + 1 == frame_;
    asked.missedBefore = asked.alsoBefore ? std::move(asked.missed) : std::vector<Key>{};
    // A moved-from vector has unspecified contents, so it is cleared before it is filled again.
    asked.missed.clear();
    asked.frame = frame_;
  }
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return &it->second.copy;
  }
  // A width going 100, 101, 102 misses each time, and staying at 102 for one more frame finds it
  // in missedBefore. recentMisses is filled at the moment of the miss, so a second request for the
  // same look within one frame already settles it.
  const bool settled =
      !asked.alsoBefore || look.flipX || look.flipY ||
      std::find(asked.missedBefore.begin(), asked.missedBefore.end(), key) != asked.missedBefore.end() ||
      recurs(asked, key);
  if (!settled || !tex.readable()) {
    asked.missed.push_back(key);
    remember(asked, key);
    ++directDraws_;
    // A fade: the plain copy of this size, tinted as it is drawn, looks as a tinted copy would.
    Look plain = look;
    plain.tint = {255, 255, 255, 255};
    if (auto it = entries_.find(keyOf(tex, plain)); it != entries_.end()) {
      it->second.lastUsed = frame_;
      // The entry is copied so that clearing the flag does not touch the stored one, which must
      // stay marked as tinted for plain white draws.
      untinted_ = it->second.copy;
      untinted_.tinted = false;
      return &untinted_;
    }
    return nullptr;
  }
  Look plain = look;
  plain.tint = {255, 255, 255, 255};
  // An untinted look has no simpler copy to start from and goes straight to make().
  const auto base = look.tint == plain.tint ? entries_.end() : entries_.find(keyOf(tex, plain));
  const std::optional<Copy> made = base != entries_.end() ? tint(base->second.copy, look.tint) : make(tex, look);
  if (!made) {
    ++directDraws_;
    return nullptr;  // SDL could not give the pixels: drawn directly
  }
  Entry e;
  e.copy = *made;
  e.bytes = static_cast<std::size_t>(e.copy.area.w) * static_cast<std::size_t>(e.copy.area.h) * 4;
  e.lastUsed = frame_;
  bytes_ += e.bytes;
  ++made_;
  // Pointers to elements of an unordered_map survive later insertions and rehashing; only erasing
  // the entry ends them.
  return &entries_.emplace(key, e).first->second.copy;
}

// The source stays locked while its pixels are read, so each return after a successful lock has to
// unlock it.
std::optional<SizedCopies::Copy> SizedCopies::make(const SdlTexture& tex, const Look& look) {
  Copy c;
  const PixelBlock src = tex.lockPixels();
  if (!src.pixels) return std::nullopt;
  ResampleSpec spec;
  spec.width = look.w;
  spec.height = look.h;
  spec.flipX = look.flipX;
  spec.flipY = look.flipY;
  spec.tint = look.tint;
  spec.channels = channels_;
  PixelRect area = resampledReach(src, spec);
  // Only what is on the screen.
  const int x0 = std::max(area.x, look.part.x), y0 = std::max(area.y, look.part.y);
  // The overlap is taken edge by edge: an area from 10 to 90 and a part from 50 to 150 leave x 50
  // and width 40.
  const int x1 = std::min(area.x + area.w, look.part.x + look.part.w);
  const int y1 = std::min(area.y + area.h, look.part.y + look.part.h);
  area = {x0, y0, x1 - x0, y1 - y0};
  // An empty area is still a valid result: a copy with a null texture, stored so that the question
  // is not worked out again.
  if (!area.empty()) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, area.w, area.h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
      if (t) SDL_DestroyTexture(t);
      tex.unlockPixels();
      return std::nullopt;
    }
    c.opaque = resample(src, spec, area, static_cast<std::uint32_t*>(pixels), pitch);
    SDL_UnlockTexture(t);
    c.texture = t;
    c.area = area;
  }
  tex.unlockPixels();
  return c;
}

std::optional<SizedCopies::Copy> SizedCopies::tint(const Copy& plain, Color4B tint) {
  Copy c;
  if (!plain.texture) return c;  // nothing shows, tinted or not
  SDL_Texture* t = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, plain.area.w, plain.area.h);
  void *from = nullptr, *to = nullptr;
  int fromPitch = 0, toPitch = 0;
  // If creation fails, the plain copy has not been locked and only the new texture needs care;
  // once past this test, a failure must also unlock the plain one.
  if (!t || SDL_LockTexture(plain.texture, nullptr, &from, &fromPitch) != 0) {
    if (t) SDL_DestroyTexture(t);
    return std::nullopt;
  }
  if (SDL_LockTexture(t, nullptr, &to, &toPitch) != 0) {
    SDL_UnlockTexture(plain.texture);
    SDL_DestroyTexture(t);
    return std::nullopt;
  }
  c.opaque = tintPixels(static_cast<const std::uint32_t*>(from), fromPitch, plain.area.w, plain.area.h, tint, channels_,
                        static_cast<std::uint32_t*>(to), toPitch);
  SDL_UnlockTexture(t);
  SDL_UnlockTexture(plain.texture);
  c.texture = t;
  c.area = plain.area;
  return c;
}

bool SizedCopies::recurs(const Asked& asked, const Key& key) {
  return std::find(asked.recentMisses.begin(), asked.recentMisses.end(), key) != asked.recentMisses.end();
}

void SizedCopies::remember(Asked& asked, const Key& key) {
  // The list is oldest first, so at its limit of 48 the front makes room.
  if (asked.recentMisses.size() >= kRecentMisses) asked.recentMisses.erase(asked.recentMisses.begin());
  asked.recentMisses.push_back(key);
}

void SizedCopies::drop(std::unordered_map<Key, Entry, KeyHash>::iterator it) {
  if (it->second.copy.texture) {
    SDL_DestroyTexture(it->second.copy.texture);
    ++gone_;
  }
  // The size is taken off before the erase, which destroys the entry holding it.
  bytes_ -= it->second.bytes;
  entries_.erase(it);
}

void SizedCopies::forget(std::uint64_t serial) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Erasing invalidates only the erased iterator, so the next one is fetched beforehand.
    auto next = std::next(it);
    if (it->first.serial == serial) drop(it);
    it = next;
  }
  asked_.erase(serial);
}

bool SizedCopies::dropsNow() const { return frame_ % 60 == 0 || bytes_ > budget_; }

void SizedCopies::keepUsed(const std::vector<SDL_Texture*>& shown) {
  for (auto& [key, e] : entries_)
    if (e.copy.texture && std::binary_search(shown.begin(), shown.end(), e.copy.texture)) e.lastUsed = frame_;
}

void SizedCopies::endFrame() {
  // This is asked before the counter moves on, because dropsNow() goes by the frame just drawn. It
  // sweeps on every 60th frame, or sooner when over budget.
  const bool drops = dropsNow();
  const std::uint64_t now = frame_++;
  directDraws_ = 0;
  // Idle copies go now and then; beyond the budget the least recently used go at once, never one drawn
  // in this frame.
  if (drops) {
    for (auto it = entries_.begin(); it != entries_.end();) {
      auto next = std::next(it);
      // A copy last used in frame 100 is kept up to frame 340 and falls to the next sweep, at 360
      // if memory stays within budget.
      if (it->second.lastUsed + kIdleFrames < now) drop(it);
      it = next;
    }
    for (auto it = asked_.begin(); it != asked_.end();) {
      auto next = std::next(it);
      if (it->second.frame + kIdleFrames < now) asked_.erase(it);
      it = next;
    }
  }
  while (bytes_ > budget_) {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
    // If even the oldest copy was used in this frame, all were, so the loop stops and the total
    // may stay above the budget.
    if (oldest == entries_.end() || oldest->second.lastUsed >= now) break;
    drop(oldest);
  }
}

}  // namespace eng
