#pragma once
// Reads the size of a PNG image from its header alone (the IHDR chunk), without decoding a pixel: enough
// for layout where nothing is drawn.
#include <optional>
#include <string_view>

namespace eng {

struct PngHeader {
  int width = 0;
  int height = 0;
  /// True when the colour type has no alpha channel and no transparency chunk precedes the image data.
  bool opaque = false;
};

/// The header of the PNG file held in `bytes`, or nullopt when they are not a PNG file.
[[nodiscard]] std::optional<PngHeader> readPngHeader(std::string_view bytes);

}  // namespace eng
