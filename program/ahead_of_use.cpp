/*
 * Filters the asset list once into a queue, then loads one entry per call through an index that
 * only moves forward.
 */
#include "program/ahead_of_use.h"

#include "engine/nodes/texture_cache.h"
#include "engine/services/audio_engine.h"
#include "engine/services/services.h"

AheadOfUse::AheadOfUse(const std::vector<GameAsset>& assets) {
  for (const GameAsset& a : assets) {
    // The limit is inclusive: a 480 x 1024 image qualifies, a 768 x 1024 one (786432 pixels) does
    // not.
    const bool image = a.kind == eng::AssetKind::Image && a.w * a.h <= kMaxPixels;
    if (image || a.kind == eng::AssetKind::Sound) todo_.push_back(a);
  }
}

bool AheadOfUse::readNext() {
  if (next_ >= todo_.size()) return false;
  const GameAsset& a = todo_[next_++];
  if (a.kind == eng::AssetKind::Image)
    (void)eng::TextureCache::getInstance().get(a.name);
  else
    eng::services().audio().loadEffect(a.name);
  return true;
}
