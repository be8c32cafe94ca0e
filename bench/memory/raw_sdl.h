#pragma once
// The raw side of the memory benchmark: SDL alone, as a program written straight against it would hold
// the game's pictures. A software renderer over a 576 × 1024 surface, every logged image loaded with
// SDL_image, converted to the renderer's format and made a texture (the decoded surface freed), every
// logged text rendered with SDL_ttf into a texture, all kept, each drawn once.
#include <string>

namespace bench {

/// False (and a message on stderr) when SDL cannot start or the log cannot be read.
bool holdRawImages(const std::string& assetLog, const std::string& assetsDir);

}  // namespace bench
