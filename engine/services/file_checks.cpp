/*
 * Walks the bytes of PNG, SFNT and MP3 files by the lengths the files themselves declare, and
 * reports the first thing that does not fit. The byte readers they share do no bounds checks, so
 * each check proves that the bytes exist before it reads them. pngDamage hops from chunk to chunk
 * and sums each one, sfntDamage sums each table in the directory, and mp3Damage steps from frame
 * to frame by the length worked out from each header. Only the CRC tables outlive a call.
 */
#include "engine/services/file_checks.h"

#include <array>
#include <cstdint>

namespace eng {
namespace {

// Going through unsigned char stops sign extension where char is signed: 0x89 reads as 137, not as
// 0xFFFFFF89.
std::uint32_t byteAt(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }

std::uint32_t bigEndian32(std::string_view b, std::size_t at) {
  return (byteAt(b, at) << 24) | (byteAt(b, at + 1) << 16) | (byteAt(b, at + 2) << 8) | byteAt(b, at + 3);
}

// CRC-32 as PNG uses it, eight bytes a round (slicing by eight): every image is summed at each start.
std::uint32_t crc32(std::string_view data) {
  using Tables = std::array<std::array<std::uint32_t, 256>, 8>;
  // t[0] is the usual one-byte table; t[k][n] is the effect of byte n followed by k zero bytes,
  // which lets eight lookups replace eight dependent steps. Built once, on the first call.
  static const Tables tables = [] {
    Tables t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (std::uint32_t n = 0; n < 256; ++n)
      for (std::size_t k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
  }();
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t n = data.size();
  std::uint32_t c = 0xFFFFFFFFu;
  for (; n >= 8; n -= 8, p += 8) {
    // The running sum mixes into the first four bytes only. Building the words by shifts gives the
    // same result on either byte order. The first byte has seven more after it in the round, hence
    // tables[7] below; the last has none, hence tables[0].
    const std::uint32_t lo =
        c ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
    const std::uint32_t hi =
        std::uint32_t{p[4]} | std::uint32_t{p[5]} << 8 | std::uint32_t{p[6]} << 16 | std::uint32_t{p[7]} << 24;
    c = tables[7][lo & 0xFF] ^ tables[6][(lo >> 8) & 0xFF] ^ tables[5][(lo >> 16) & 0xFF] ^ tables[4][lo >> 24] ^
        tables[3][hi & 0xFF] ^ tables[2][(hi >> 8) & 0xFF] ^ tables[1][(hi >> 16) & 0xFF] ^ tables[0][hi >> 24];
  }
  // The 0 to 7 bytes left over go through the one-byte table.
  for (; n > 0; --n, ++p) c = tables[0][(c ^ *p) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool isChunkType(std::string_view t) {
  for (const char c : t)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

// The length in bytes of the MPEG audio frame whose header starts at `at`, or 0 when no header is there.
std::size_t mpegFrameLength(std::string_view b, std::size_t at) {
  if (at + 4 > b.size()) return 0;
  const std::uint32_t h = bigEndian32(b, at);
  if ((h >> 21) != 0x7FF) return 0;        // frame sync
  const unsigned version = (h >> 19) & 3;  // 0: MPEG 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1
  const unsigned layer = (h >> 17) & 3;    // 1: III, 2: II, 3: I
  const unsigned bitrateIndex = (h >> 12) & 15;
  const unsigned rateIndex = (h >> 10) & 3;
  const unsigned padding = (h >> 9) & 1;
  // Reserved values are no header. Neither is bitrate index 0 (free format), because the header
  // then does not tell the frame's length.
  if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
  static constexpr unsigned kBitrates[5][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG 1, layer I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG 1, layer II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG 1, layer III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG 2 and 2.5, layer I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG 2 and 2.5, layers II, III
  };
  static constexpr unsigned kRates[3] = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  const unsigned table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
  const unsigned bitrate = kBitrates[table][bitrateIndex] * 1000;
  // MPEG 2 halves the listed rate and 2.5 quarters it: 44100 becomes 22050 or 11025.
  const unsigned rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  if (layer == 3) return static_cast<std::size_t>(12 * bitrate / rate + padding) * 4;
  // Samples per frame divided by 8: 1152 gives 144, 576 gives 72. MPEG 1 layer III at 128 kbit/s
  // and 44100 Hz makes 144 * 128000 / 44100 = 417 bytes, or 418 with padding.
  const unsigned samplesPer8 = (layer == 1 && !mpeg1) ? 72 : 144;
  return samplesPer8 * bitrate / rate + padding;
}

}  // namespace

std::optional<std::string> pngDamage(std::string_view b) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (b.substr(0, 8) != kSignature) return b.empty() ? "empty file" : "not a PNG image";
  std::size_t at = 8;
  bool header = false, data = false;
  while (at < b.size()) {
    // A chunk without data still takes 12 bytes: length, type and checksum. This test also keeps
    // the subtraction in the length check below from wrapping.
    if (at + 12 > b.size()) return "truncated: a chunk is cut short";
    const std::uint32_t length = bigEndian32(b, at);
    const std::string_view type = b.substr(at + 4, 4);
    if (!isChunkType(type)) return "damaged: not a chunk where one should start";
    const std::string name(type);
    if (length > b.size() - at - 12) return "truncated: chunk " + name + " runs past the end";
    // The checksum covers the type and the data but not the length field.
    if (crc32(b.substr(at + 4, 4 + length)) != bigEndian32(b, at + 8 + length))
      return "damaged: chunk " + name + " fails its checksum";
    if (!header && type != "IHDR") return "damaged: the image header is not first";
    if (type == "IHDR") {
      // The header's data opens with width and height, and neither may be zero.
      if (length != 13 || bigEndian32(b, at + 8) == 0 || bigEndian32(b, at + 12) == 0)
        return "damaged: the image header is malformed";
      header = true;
    }
    if (type == "IDAT") data = true;
    // The walk ends at the first IEND; bytes after it are not examined.
    if (type == "IEND") return data ? std::nullopt : std::optional<std::string>("damaged: no image data");
    at += 12 + length;
  }
  return "truncated: no IEND chunk";
}

std::optional<std::string> sfntDamage(std::string_view b) {
  if (b.empty()) return "empty file";
  if (b.size() < 12) return "not a TrueType or OpenType font";
  const std::uint32_t version = bigEndian32(b, 0);
  if (version != 0x00010000u && version != 0x4F54544Fu /* OTTO */ && version != 0x74727565u /* true */)
    return "not a TrueType or OpenType font";
  const std::size_t tables = (byteAt(b, 4) << 8) | byteAt(b, 5);
  if (tables == 0) return "damaged: no tables";
  if (12 + 16 * tables > b.size()) return "truncated: the table directory is cut short";
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;
    const std::string tag(b.substr(record, 4));
    const std::uint32_t expected = bigEndian32(b, record + 4);
    const std::size_t offset = bigEndian32(b, record + 8), length = bigEndian32(b, record + 12);
    // Comparing the length with what remains after the offset avoids adding two values from the
    // file, a sum that could wrap where size_t has 32 bits.
    if (offset > b.size() || length > b.size() - offset) return "truncated: table " + tag + " runs past the end";
    // The sum of the table's big-endian words, zero-padded; the head table counts its adjustment as 0.
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < length; at += 4) {
      std::uint32_t word = 0;
      for (std::size_t k = 0; k < 4; ++k) word = (word << 8) | (at + k < length ? byteAt(b, offset + at + k) : 0u);
      // Bytes 8 to 11 of head hold the adjustment, which is derived from the sum of the whole font
      // and so cannot be part of the table's own sum.
      if (tag == "head" && at == 8) word = 0;
      sum += word;
    }
    if (sum != expected) return "damaged: table " + tag + " fails its checksum";
  }
  return std::nullopt;
}

std::optional<std::string> mp3Damage(std::string_view b) {
  if (b.empty()) return "empty file";
  std::size_t at = 0;
  if (b.substr(0, 3) == "ID3") {
    if (b.size() < 10) return "truncated: the ID3 tag is cut short";
    std::size_t size = 0;
    // Each size byte carries seven bits, so 00 00 02 01 means 2 * 128 + 1 = 257. The size leaves
    // out the ten-byte header, and flag 0x10 announces a ten-byte footer.
    for (std::size_t i = 6; i < 10; ++i) size = (size << 7) | (byteAt(b, i) & 0x7F);
    at = 10 + size + ((byteAt(b, 5) & 0x10) ? 10 : 0);
    if (at > b.size()) return "truncated: the ID3 tag runs past the end";
  }
  long frames = 0;
  while (at < b.size()) {
    const std::string_view rest = b.substr(at);
    // A closing tag counts only after at least one frame. TAG must be exactly the last 128 bytes,
    // while an APE tag is known by its opening mark and its contents are not checked.
    if (frames > 0 && (rest.substr(0, 3) == "TAG" ? rest.size() == 128 : rest.substr(0, 8) == "APETAGEX")) break;
    const std::size_t length = mpegFrameLength(b, at);
    if (length == 0)
      return frames == 0 ? "not an MP3 file" : "damaged: no audio frame after frame " + std::to_string(frames);
    if (length > rest.size()) return "truncated: frame " + std::to_string(frames + 1) + " is cut short";
    at += length;
    ++frames;
  }
  // Reached without a frame when the ID3 tag fills the whole file and the loop never runs.
  if (frames == 0) return "not an MP3 file";
  return std::nullopt;
}

}  // namespace eng
