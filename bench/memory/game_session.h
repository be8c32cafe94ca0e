#pragma once
// The game's side of the memory benchmark: one headless session on the 576 × 1024 window, drawing every
// frame, through the home screen, the level select screen (scrolled), the theme picker, the interstitial,
// level 1 won with its popup, level 2 and level 334. Every image the game loaded and every text it
// rendered is written to `assetLog`, one a line, for the raw side to load the same.
#include <string>

namespace bench {

/// Plays the session; false (and a message on stderr) when a screen did not come up.
bool playMemorySession(const std::string& assetLog);

/// A line of the asset log: "image NAME" or "text FONT SIZE BOLD TEXT".
struct LoggedAsset {
  bool image = true;
  std::string name;  // image name, or the text
  std::string font;
  int size = 0;
  bool bold = false;
};
[[nodiscard]] bool parseLoggedAsset(const std::string& line, LoggedAsset& out);

}  // namespace bench
