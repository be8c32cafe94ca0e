#pragma once
// The start-up check of a game's assets: every file named is there and is a whole file of its kind. Images
// and sounds are checked for a whole, undamaged file (file_checks.h: every PNG chunk against its CRC, the
// MP3 frames end to end) rather than decoded, which would cost more than the whole start; fonts are checked
// table by table against their checksums, then opened with SDL_ttf to measure a line of text; particle
// files are parsed.
#include <string>
#include <vector>

#include "engine/services/asset_entry.h"

namespace eng {

class AssetLocator;

/// One line per missing or damaged file ("PA_TestTube.png: missing", "LCS_Next.png: truncated: ..."), in
/// the order of `assets`; empty when every file is sound.
[[nodiscard]] std::vector<std::string> checkAssetFiles(const AssetLocator& locator,
                                                       const std::vector<AssetEntry>& assets);

}  // namespace eng
