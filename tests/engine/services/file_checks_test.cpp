/*
 * Feeds whole and deliberately damaged copies of real assets to the PNG, font and MP3 checks and
 * compares the reason each returns. A check takes the bytes of a file and answers with nothing
 * when they are sound, or with a text that says what is wrong. Each test loads an asset, derives
 * cases by cutting, altering or extending its bytes, and hands the table to one shared routine.
 */
#include "engine/services/file_checks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened yields an empty string and no error, which is why the tests assert
// a minimum size before they cut or alter the bytes. Binary mode keeps the bytes as they are on
// disk.
std::string asset(const std::string& name) {
  std::ifstream in(std::string(MARBLESORT_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Toggles a single bit in a copy and keeps the length, so only a checksum can notice. The position
// must lie inside the string.
std::string flipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
  return bytes;
}

using Check = std::function<std::optional<std::string>(std::string_view)>;

struct Damage {
  const char* what;
  std::string bytes;
  const char* expected;  // the start of the reason; null: the file is sound
};

void expectVerdicts(const Check& check, const std::vector<Damage>& cases) {
  for (const Damage& c : cases) {
    const std::optional<std::string> why = check(c.bytes);
    if (!c.expected) {
      EXPECT_EQ(why, std::nullopt) << c.what;
    } else {
      ASSERT_TRUE(why.has_value()) << c.what;
      // rfind with position 0 can match only at the start, so this is a prefix test; the rest of a
      // reason, such as a table name or frame number, is free to vary.
      EXPECT_EQ(why->rfind(c.expected, 0), 0u) << c.what << ": " << *why;
    }
  }
}

TEST(FileChecks, PngWholeAndUndamagedOrWhatIsWrong) {
  // The cut positions follow the PNG layout: an 8-byte signature, then chunks of length (4), type
  // (4), data and checksum (4). So 15 bytes end inside the first chunk's length and type, 20 end
  // inside the IHDR data, and byte 18 lies in the image width. The end chunk has no data and takes
  // exactly 12 bytes.
  const std::string png = asset("PA_TestTube.png");
  ASSERT_GT(png.size(), 200u);
  expectVerdicts(
      eng::pngDamage,
      {
          {"the asset", png, nullptr},
          {"a big one", asset("MS_BG.png"), nullptr},
          {"empty", "", "empty file"},
          {"text", "not an image at all", "not a PNG image"},
          {"cut in the signature", png.substr(0, 5), "not a PNG image"},
          {"cut in the first chunk's start", png.substr(0, 15), "truncated: a chunk is cut short"},
          {"cut in the header", png.substr(0, 20), "truncated: chunk IHDR runs past the end"},
          {"cut in the image data", png.substr(0, png.size() / 2), "truncated: chunk IDAT runs past the end"},
          {"cut before the end chunk", png.substr(0, png.size() - 12), "truncated: no IEND chunk"},
          {"a bit changed in the image data", flipped(png, png.size() / 2), "damaged: chunk IDAT fails its checksum"},
          {"a bit changed in the size", flipped(png, 18), "damaged: chunk IHDR fails its checksum"},
      });
}

TEST(FileChecks, FontTablesWholeAndMatchingTheirChecksums) {
  // The directory is a 12-byte header followed by 16-byte records, so a cut at 40 bytes ends
  // inside the second record, before any table data can be looked at.
  const std::string font = asset("MONTSERRAT-SEMIBOLD.TTF");
  ASSERT_GT(font.size(), 1000u);
  expectVerdicts(eng::sfntDamage,
                 {
                     {"the asset", font, nullptr},
                     {"empty", "", "empty file"},
                     {"text", "hello, this is not a font", "not a TrueType or OpenType font"},
                     {"cut in the directory", font.substr(0, 40), "truncated: the table directory is cut short"},
                     {"cut in half", font.substr(0, font.size() / 2), "truncated: table"},
                     {"a bit changed in the outlines", flipped(font, font.size() / 2), "damaged: table"},
                 });
}

TEST(FileChecks, Mp3FramesFollowOneAnotherToTheEnd) {
  const std::string mp3 = asset("tap button.mp3");
  ASSERT_GT(mp3.size(), 1000u);
  // The explicit length 10 is needed because the header contains zero bytes, which would otherwise
  // end the string. Its size field says 5, matching the five letters; they are a separate literal
  // because a, b and c would be read as further digits of the hex escape.
  std::string tagged = std::string("ID3\x03\x00\x00\x00\x00\x00\x05", 10) + "abcde" + mp3;
  std::string garbled = mp3;
  garbled.replace(mp3.size() / 2, 64, std::string(64, '\0'));
  // ID3 sizes use seven bits a byte, so the last row's 7f 7f declares 127 * 128 + 127 = 16383
  // bytes, of which none follow. The ID3v1 tag is a fixed 128-byte block: TAG plus 125 more.
  expectVerdicts(eng::mp3Damage, {
                                     {"the asset", mp3, nullptr},
                                     {"the music", asset("BGMusic.mp3"), nullptr},
                                     {"behind an ID3v2 tag", tagged, nullptr},
                                     {"with an ID3v1 tag at the end", mp3 + "TAG" + std::string(125, ' '), nullptr},
                                     {"empty", "", "empty file"},
                                     {"text", "not a sound at all, just text", "not an MP3 file"},
                                     {"cut in a frame", mp3.substr(0, mp3.size() - 100), "truncated: frame"},
                                     {"zeros in the middle", garbled, "damaged: no audio frame after frame"},
                                     {"a tag that runs past the end",
                                      std::string("ID3\x03\x00\x00\x00\x00\x7f\x7f", 10), "truncated: the ID3 tag"},
                                 });
}

}  // namespace
