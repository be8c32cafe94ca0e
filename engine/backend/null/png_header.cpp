/*
 * Works out an image's size and whether it is opaque from the leading chunks of a PNG file,
 * checking lengths before it reads and leaving checksums unverified.
 */
#include "engine/backend/null/png_header.h"

#include <cstdint>

namespace eng {
namespace {
constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};

std::uint32_t bigEndian32(std::string_view b, std::size_t at) {
  // Going through unsigned char keeps bytes from 0x80 up from being sign-extended. The bytes 00 00
  // 01 2C give 300.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// A transparency chunk can only come between the header and the first image data chunk.
bool hasTransparencyChunk(std::string_view bytes, std::size_t from) {
  for (std::size_t at = from; at + 8 <= bytes.size();) {
    const std::uint32_t length = bigEndian32(bytes, at);
    const std::string_view type = bytes.substr(at + 4, 4);
    if (type == "tRNS") return true;
    if (type == "IDAT" || type == "IEND") return false;
    // Besides its data, a chunk has 4 bytes each of length, type and checksum: with 4 data bytes
    // at offset 33, the next starts at 49.
    at += 12 + static_cast<std::size_t>(length);
  }
  return false;
}
}  // namespace

std::optional<PngHeader> readPngHeader(std::string_view bytes) {
  // Signature, then the IHDR chunk: length, "IHDR", width, height, bit depth, colour type, ...
  if (bytes.size() < 33 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  const std::uint32_t w = bigEndian32(bytes, 16), h = bigEndian32(bytes, 20);
  // The upper limit makes the casts to int below lossless.
  if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
  const auto colourType = static_cast<unsigned char>(bytes[25]);
  const bool alphaChannel = colourType == 4 || colourType == 6;
  PngHeader header;
  header.width = static_cast<int>(w);
  header.height = static_cast<int>(h);
  // The first chunk after IHDR starts at 33: 8 signature bytes plus 12 + 13 for IHDR.
  header.opaque = !alphaChannel && !hasTransparencyChunk(bytes, 33);
  return header;
}

}  // namespace eng
