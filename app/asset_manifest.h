#pragma once
// Every file the game loads from its assets folder, and what the layout relies on of each image (its size,
// exactly or within a quarter either way, and whether it is fully opaque). The program checks each file at
// start-up (a missing or damaged one stops it before anything is shown) and the assets test checks the
// sizes. A screen that loads a new file adds it here: the assets test fails while the folder holds a file
// the list leaves out.
#include <string>
#include <vector>

#include "engine/services/asset_entry.h"

struct GameAsset {
  /// Exact: the pixel size must match; About: within 25 % each way (the layout tolerates it).
  enum class Fit { None, Exact, About };
  std::string name;
  eng::AssetKind kind;
  int w = 0;
  int h = 0;
  Fit fit = Fit::None;
  bool opaque = false;
};

/// The whole list, in a fixed order.
[[nodiscard]] const std::vector<GameAsset>& gameAssets();
/// The same as the start-up check takes it: names and kinds.
[[nodiscard]] std::vector<eng::AssetEntry> gameAssetEntries();
