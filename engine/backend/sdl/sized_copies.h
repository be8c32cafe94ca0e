#pragma once
// Copies of images made once at the size they are drawn at, for the software renderer: drawing a copy is
// a plain copy of its pixels, where drawing the original stretched costs SDL's generic scaler every frame.
// A copy also carries the draw's mirroring and its tint and opacity (so the copy is blitted plainly), and
// only the part of the drawn rectangle that lies on the screen and holds anything.
//
// When a copy is made: the first time an image is drawn (and when it comes back after a frame without
// it), when a look it was drawn with in the previous frame is asked for again, and when a look it was
// drawn with directly not long ago comes back. An image whose look changes from frame to frame (a scale
// or fade animation) is drawn directly until it holds still, so an animation played once makes no
// copies; one that repeats (a title that keeps blinking, a button that keeps pulsing) gets a copy of
// each of its looks the second time round, and is drawn from them from then on. Mirrored looks always
// get a copy: the software renderer mirrors only through a temporary surface.
//
// Bounded: copies not used for a while go, and beyond the memory budget the least recently used ones go
// first. A copy used in the current frame is never dropped before the frame has been drawn.
//
// Owns its SDL textures (they belong to the renderer given; drop them before the renderer goes).
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/backend/sdl/resample.h"
#include "engine/core/math.h"

namespace eng {

class SdlTexture;

class SizedCopies {
 public:
  /// How an image is drawn: at w × h pixels, mirrored or not, tinted; `part` is the piece of the drawn
  /// rectangle (relative to it) that lies on the screen.
  struct Look {
    int w = 0, h = 0;
    bool flipX = false, flipY = false;
    Color4B tint;
    PixelRect part;
  };
  struct Copy {
    SDL_Texture* texture = nullptr;  // null: nothing of the image shows there
    PixelRect area;                  // where its pixels go, relative to the drawn rectangle
    bool opaque = false;             // every one of them fully opaque
    bool tinted = true;              // the look's tint is in its pixels (else: draw it with the tint)
  };

  /// Frames a copy may go unused before it is dropped: four seconds, longer than any press or fade, and
  /// than the wait between two rounds of an animation that repeats (the play button's pulse: 3.2 s).
  static constexpr std::uint64_t kIdleFrames = 240;
  /// Looks drawn directly that are remembered per image, to know one when it comes back.
  static constexpr std::size_t kRecentMisses = 48;

  SizedCopies(SDL_Renderer* renderer, std::uint32_t format, std::size_t budgetBytes);
  ~SizedCopies();
  SizedCopies(const SizedCopies&) = delete;
  SizedCopies& operator=(const SizedCopies&) = delete;

  /// The copy to draw `tex` with `look`, made now when the look has settled; while only its tint is
  /// changing (a fade), the untinted copy of that size, to be drawn tinted. Null when the image should be
  /// drawn directly this frame (or its pixels cannot be read). Valid until the frame has ended.
  const Copy* find(const SdlTexture& tex, const Look& look);
  /// The texture of that serial number is gone: so are its copies.
  void forget(std::uint64_t serial);
  /// The frame has been drawn: idle copies go, and the oldest beyond the budget.
  void endFrame();
  /// Whether endFrame() will look for copies to drop.
  [[nodiscard]] bool dropsNow() const;
  /// The copies among `shown` (sorted) count as used in this frame: draws of them were put down again
  /// without asking for them.
  void keepUsed(const std::vector<SDL_Texture*>& shown);
  void clear();

  [[nodiscard]] std::size_t bytes() const { return bytes_; }
  [[nodiscard]] std::size_t count() const { return entries_.size(); }
  /// Copies made since the start.
  [[nodiscard]] std::uint64_t made() const { return made_; }
  /// Looks asked for in this frame that were to be drawn directly (not settled yet, or without pixels).
  [[nodiscard]] std::size_t directDrawsThisFrame() const { return directDraws_; }
  /// Copies freed since the start.
  [[nodiscard]] std::uint64_t gone() const { return gone_; }

 private:
  struct Key {
    std::uint64_t serial;
    int w, h;
    std::uint32_t tint;  // RGBA
    int flips;           // 1 mirrored in x, 2 in y
    PixelRect part;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Entry {
    Copy copy;
    std::size_t bytes = 0;
    std::uint64_t lastUsed = 0;
  };
  // What was asked of one image: in which frame, whether also in the one before, and the looks it had
  // to be drawn directly with in this frame and the previous one.
  struct Asked {
    std::uint64_t frame = 0;
    bool alsoBefore = false;
    std::vector<Key> missed, missedBefore;
    std::vector<Key> recentMisses;  // the last kRecentMisses looks drawn directly, oldest first
  };

  Key keyOf(const SdlTexture& tex, const Look& look) const;
  /// Whether the look was drawn directly not long ago: it belongs to an animation that repeats.
  static bool recurs(const Asked& asked, const Key& key);
  static void remember(Asked& asked, const Key& key);
  /// Nothing when SDL cannot give the pixels (the image is then drawn directly).
  std::optional<Copy> make(const SdlTexture& tex, const Look& look);
  /// A tinted copy from the plain one of the same size: the tint applied to its pixels.
  std::optional<Copy> tint(const Copy& plain, Color4B tint);
  void drop(std::unordered_map<Key, Entry, KeyHash>::iterator it);

  SDL_Renderer* renderer_;
  std::uint32_t format_;
  ChannelShifts channels_;
  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::uint64_t frame_ = 1;
  std::uint64_t made_ = 0;
  std::size_t directDraws_ = 0;
  std::uint64_t gone_ = 0;
  std::unordered_map<Key, Entry, KeyHash> entries_;
  std::unordered_map<std::uint64_t, Asked> asked_;
  Copy untinted_;  // what find() returns for a fade
};

}  // namespace eng
