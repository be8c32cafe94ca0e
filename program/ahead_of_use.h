#pragma once
// What the game reads on first use, read ahead: its images (all but the screen-sized ones, which come with
// their screen) and its sound effects, one at a time, in frames that have nothing else to do. So a popup's
// first showing or a sound's first play does not hold up its frame while files are decoded. A page gets
// such frames whenever nothing on screen changes; the desktop draws every frame and never calls this.
// Textures go into the engine's texture cache and effects into the audio engine, where the game finds them.
#include <cstddef>
#include <vector>

#include "app/asset_manifest.h"

class AheadOfUse {
 public:
  /// Images of more pixels than this are read with the screen they fill.
  static constexpr int kMaxPixels = 480 * 1024;

  /// Reads ahead the images and effects among `assets`, in their order.
  explicit AheadOfUse(const std::vector<GameAsset>& assets);
  /// Reads the next one; false when none was left.
  bool readNext();
  /// How many are left to read.
  [[nodiscard]] std::size_t left() const { return todo_.size() - next_; }

 private:
  std::vector<GameAsset> todo_;
  std::size_t next_ = 0;
};
