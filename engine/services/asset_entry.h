#pragma once
// One file a game names among its assets, with the kind of file it must be: the start-up check opens each
// with what its kind needs (an image is whole, a font opens, a sound's or a music track's frames chain,
// a particle file parses). Plain data.
#include <string>

namespace eng {

enum class AssetKind { Image, Font, Sound, Music, Particles };

struct AssetEntry {
  std::string name;  ///< asset name, as the game loads it
  AssetKind kind;
};

}  // namespace eng
