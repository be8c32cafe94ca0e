#pragma once
// Checks that a file's bytes hold a whole, undamaged file of its format, without decoding it: cheap enough
// to run over every asset at start-up. Each returns nullopt for a sound file, else one line saying what is
// wrong ("truncated: chunk IDAT runs past the end").
//   PNG  the signature, an IHDR first, every chunk whole and matching its CRC-32, image data, an IEND.
//   SFNT (TrueType, OpenType) the table directory, every table inside the file and matching its checksum.
//   MP3  an optional ID3v2 tag, then MPEG audio frames that follow one another to the end of the file (an
//        ID3v1 or APE tag may close it).
#include <optional>
#include <string>
#include <string_view>

namespace eng {

[[nodiscard]] std::optional<std::string> pngDamage(std::string_view bytes);
[[nodiscard]] std::optional<std::string> sfntDamage(std::string_view bytes);
[[nodiscard]] std::optional<std::string> mp3Damage(std::string_view bytes);

}  // namespace eng
