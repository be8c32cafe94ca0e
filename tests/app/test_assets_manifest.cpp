// Every file the game loads from assets/ must be there and decode with the same
// loader the game uses; images must keep the sizes the layout code relies on.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/asset_manifest.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(MARBLESORT_SOURCE_DIR) / "assets";

// The game's own list of its assets (app/asset_manifest.h), the one the program checks at start-up.
using Asset = GameAsset;
using Kind = eng::AssetKind;
using Fit = GameAsset::Fit;
const std::vector<Asset>& Manifest() { return gameAssets(); }

std::string PathOf(const std::string& name) { return (kAssets / name).string(); }

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decodes with IMG_Load and converts to RGBA32 so pixels can be read the same way
// whatever the PNG's own format.
Surface LoadRgba(const std::string& name) {
  Surface raw(IMG_Load(PathOf(name).c_str()));
  if (!raw) return nullptr;
  return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

Uint8 AlphaAt(const SDL_Surface* s, int x, int y) {
  const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
  return row[x * 4 + 3];
}

Uint32 RgbAt(const SDL_Surface* s, int x, int y) {
  const auto* p = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch +
                  static_cast<std::ptrdiff_t>(x) * 4;
  return (Uint32{p[0]} << 16) | (Uint32{p[1]} << 8) | p[2];
}

double MeanAlpha(const SDL_Surface* s, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) sum += AlphaAt(s, x, y);
  return sum / ((x1 - x0) * (y1 - y0) * 255.0);
}

class AssetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    IMG_Init(IMG_INIT_PNG);
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  }
  static void TearDownTestSuite() {
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
  }
};

TEST_F(AssetsTest, EveryListedFileExists) {
  for (const Asset& a : Manifest()) {
    EXPECT_TRUE(fs::is_regular_file(kAssets / a.name)) << "missing: assets/" << a.name;
  }
  // Not loaded by the game, but the font's licence travels with it.
  EXPECT_TRUE(fs::is_regular_file(kAssets / "OFL.txt")) << "missing: assets/OFL.txt";
}

// The list is the one the program checks at start, so a file the game loads must be on it: the folder
// holds the listed files and the font's licence, nothing the list leaves out.
TEST_F(AssetsTest, TheFolderHoldsTheListedFilesAndNothingElse) {
  std::vector<std::string> listed{"OFL.txt"}, present;
  for (const Asset& a : Manifest()) listed.push_back(a.name);
  for (const auto& e : fs::directory_iterator(kAssets)) present.push_back(e.path().filename().string());
  std::sort(listed.begin(), listed.end());
  std::sort(present.begin(), present.end());
  EXPECT_EQ(present, listed);
}

TEST_F(AssetsTest, ImagesDecodeWithTheirSizeAndOpacity) {
  for (const Asset& a : Manifest()) {
    if (a.kind != Kind::Image) continue;
    SCOPED_TRACE(a.name);
    Surface s = LoadRgba(a.name);
    ASSERT_TRUE(s) << IMG_GetError();
    if (a.fit == Fit::Exact) {
      EXPECT_EQ(s->w, a.w);
      EXPECT_EQ(s->h, a.h);
    } else if (a.fit == Fit::About) {
      EXPECT_GE(s->w, a.w * 0.75);
      EXPECT_LE(s->w, a.w * 1.25);
      EXPECT_GE(s->h, a.h * 0.75);
      EXPECT_LE(s->h, a.h * 1.25);
    }
    if (a.opaque) {
      int clear = 0;
      for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) clear += AlphaAt(s.get(), x, y) != 255;
      EXPECT_EQ(clear, 0) << "pixels that are not fully opaque";
    }
  }
}

// Drawn rotated by 180 degrees over the banner strip: only the top 120 rows may show.
TEST_F(AssetsTest, BlackBandCoversOnlyTheTop120Rows) {
  Surface s = LoadRgba("Ad_BlackBand_120.png");
  ASSERT_TRUE(s) << IMG_GetError();
  int wrong = 0;
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      const bool band = y < 120;
      const Uint8 a = AlphaAt(s.get(), x, y);
      wrong += band ? (a != 255 || RgbAt(s.get(), x, y) != 0) : a != 0;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The theme picker puts the panel's centre at x 390 and its three 160 px icons at 195, 400 and 605 (one
// design unit per pixel). The panel's body, measured on the icons' centre line, must have the icon row in
// its middle and hold it, selection glow included, well inside its frame.
TEST_F(AssetsTest, ThemePanelBodyIsCentredOnTheIconRow) {
  Surface s = LoadRgba("TS_Popup.png");
  ASSERT_TRUE(s) << IMG_GetError();
  constexpr int kPanelX = 390, kIconsY = 476, kPanelY = 533, kFirstIcon = 195, kLastIcon = 605, kIconHalf = 80;
  const int row = s->h / 2 + (kPanelY - kIconsY);
  int left = -1, right = -1;
  for (int x = 0; x < s->w; ++x) {
    if (AlphaAt(s.get(), x, row) < 250) continue;
    if (left < 0) left = x;
    right = x;
  }
  ASSERT_GE(left, 0) << "no opaque body on the icons' line";
  const double body_left = kPanelX - s->w / 2.0 + left;
  const double body_right = kPanelX - s->w / 2.0 + right + 1;
  EXPECT_NEAR((body_left + body_right) / 2, (kFirstIcon + kLastIcon) / 2.0, 1.0);
  EXPECT_LE(body_left + 24, kFirstIcon - kIconHalf);
  EXPECT_GE(body_right - 24, kLastIcon + kIconHalf);
}

// The tube is drawn over the balls, so the glass where the balls sit must let
// them show through; the balls themselves sit on a transparent square.
TEST_F(AssetsTest, TubeGlassIsSeeThroughAndBallsAreRound) {
  Surface tube = LoadRgba("PA_TestTube.png");
  ASSERT_TRUE(tube) << IMG_GetError();
  const int cx = tube->w / 2, cy = tube->h / 2;
  for (int offset : {-112, -49, 14, 77}) {  // ball centres, y up from the image centre
    const int row = cy - offset;
    EXPECT_LT(MeanAlpha(tube.get(), cx - 20, row - 20, cx + 20, row + 20), 0.3) << "slot at " << offset;
  }
  for (const Asset& a : Manifest()) {
    if (a.name.rfind("PA_Ball_", 0) != 0) continue;
    SCOPED_TRACE(a.name);
    Surface b = LoadRgba(a.name);
    ASSERT_TRUE(b);
    EXPECT_EQ(AlphaAt(b.get(), 0, 0), 0);
    EXPECT_EQ(AlphaAt(b.get(), b->w - 1, b->h - 1), 0);
    EXPECT_EQ(AlphaAt(b.get(), b->w / 2, b->h / 2), 255);
  }
}

double Distance(Uint32 a, Uint32 b) {
  const double dr = double(a >> 16) - double(b >> 16);
  const double dg = double((a >> 8) & 0xff) - double((b >> 8) & 0xff);
  const double db = double(a & 0xff) - double(b & 0xff);
  return std::sqrt(dr * dr + dg * dg + db * db);
}

// Within a theme the 13 colours must stay apart (sampled on the body, left of
// the symbol), and the themes must not be the same art.
TEST_F(AssetsTest, BallColoursStayDistinctAndThemesDiffer) {
  std::vector<std::vector<Uint32>> body(3);
  for (int theme = 1; theme <= 3; ++theme) {
    for (int colour = 1; colour <= 13; ++colour) {
      Surface b = LoadRgba("PA_Ball_" + std::to_string(theme) + "_" + std::to_string(colour) + ".png");
      ASSERT_TRUE(b);
      body[theme - 1].push_back(RgbAt(b.get(), 11, 33));
    }
    const auto& c = body[theme - 1];
    for (size_t i = 0; i < c.size(); ++i)
      for (size_t j = i + 1; j < c.size(); ++j)
        EXPECT_GT(Distance(c[i], c[j]), 40.0) << "theme " << theme << " colours " << i + 1 << " and " << j + 1;
  }
  int same = 0;
  for (int colour = 0; colour < 13; ++colour) same += body[0][colour] == body[1][colour];
  EXPECT_LT(same, 13) << "glass and candy balls are identical";
}

TEST_F(AssetsTest, FontOpensAndCoversTheGameText) {
  TTF_Font* font = TTF_OpenFont(PathOf("MONTSERRAT-SEMIBOLD.TTF").c_str(), 40);
  ASSERT_NE(font, nullptr) << TTF_GetError();
  const std::string used = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-!?. ";
  for (char c : used) EXPECT_TRUE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(c))) << "'" << c << "'";
  int w = 0, h = 0;
  EXPECT_EQ(TTF_SizeUTF8(font, "L-12", &w, &h), 0);
  EXPECT_GT(w, 40);
  EXPECT_GE(h, 40);
  TTF_CloseFont(font);
}

class AudioAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      SDL_Quit();
      GTEST_SKIP() << "no audio device even with the dummy driver: " << Mix_GetError();
    }
    opened_ = true;
  }
  void TearDown() override {
    if (opened_) {
      Mix_CloseAudio();
      Mix_Quit();
      SDL_Quit();
    }
  }
  bool opened_ = false;
};

TEST_F(AudioAssetsTest, EffectsDecodeAsShortChunks) {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&freq, &format, &channels), 0);
  const double bytes_per_second = freq * channels * (SDL_AUDIO_BITSIZE(format) / 8.0);
  for (const Asset& a : Manifest()) {
    if (a.kind != Kind::Sound) continue;
    SCOPED_TRACE(a.name);
    Mix_Chunk* chunk = Mix_LoadWAV(PathOf(a.name).c_str());
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    const double seconds = chunk->alen / bytes_per_second;
    EXPECT_GT(seconds, 0.03);
    EXPECT_LT(seconds, 3.0);  // effects must not linger over the next move
    Mix_FreeChunk(chunk);
  }
}

TEST_F(AudioAssetsTest, MusicDecodesAsAHalfMinuteLoop) {
  Mix_Music* music = Mix_LoadMUS(PathOf("BGMusic.mp3").c_str());
  ASSERT_NE(music, nullptr) << Mix_GetError();
  EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
  const double seconds = Mix_MusicDuration(music);
  EXPECT_GE(seconds, 30.0);
  EXPECT_LE(seconds, 60.0);
  Mix_FreeMusic(music);
}

// The game plays the music at volume 0.15 (-16.5 dB); mastered near -13.5 dBFS RMS it is heard near
// -30 dBFS, under the effects. Peaks keep 1 dB of headroom so the decoder never clips.
TEST_F(AudioAssetsTest, MusicIsMasteredLoudEnoughForItsLowPlaybackVolume) {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&freq, &format, &channels), 0);
  ASSERT_EQ(format, AUDIO_S16SYS);
  Mix_Chunk* chunk = Mix_LoadWAV(PathOf("BGMusic.mp3").c_str());
  ASSERT_NE(chunk, nullptr) << Mix_GetError();
  const auto* pcm = reinterpret_cast<const Sint16*>(chunk->abuf);
  const std::size_t n = chunk->alen / sizeof(Sint16);
  ASSERT_GT(n, 0u);
  double energy = 0, peak = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double v = pcm[i] / 32768.0;
    energy += v * v;
    peak = std::max(peak, std::abs(v));
  }
  Mix_FreeChunk(chunk);
  const double rms_db = 10 * std::log10(energy / n);
  const double peak_db = 20 * std::log10(peak);
  EXPECT_NEAR(rms_db, -13.5, 1.0);
  EXPECT_NEAR(rms_db + 20 * std::log10(0.15), -30.0, 1.0);
  EXPECT_LE(peak_db, -1.0);
}

TEST(AssetsParticles, SparkleFileFollowsTheSchemaAndStaysInTheTube) {
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.LoadFile(PathOf("particle_texture4.plist").c_str()), tinyxml2::XML_SUCCESS) << doc.ErrorStr();
  const tinyxml2::XMLElement* root = doc.FirstChildElement("particles");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->IntAttribute("version"), 1);

  auto child = [&](const char* name) {
    const tinyxml2::XMLElement* e = root->FirstChildElement(name);
    EXPECT_NE(e, nullptr) << "missing <" << name << ">";
    return e;
  };
  auto number = [&](const char* name, const char* attr) {
    const tinyxml2::XMLElement* e = child(name);
    double v = NAN;
    if (e) {
      EXPECT_EQ(e->QueryDoubleAttribute(attr, &v), tinyxml2::XML_SUCCESS) << name << "@" << attr;
    }
    return v;
  };

  const tinyxml2::XMLElement* texture = child("texture");
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(texture->GetText(), nullptr);
  EXPECT_TRUE(fs::is_regular_file(kAssets / texture->GetText())) << texture->GetText();
  int max_particles = 0;
  const tinyxml2::XMLElement* maxp = child("maxParticles");
  ASSERT_NE(maxp, nullptr);
  EXPECT_EQ(maxp->QueryIntText(&max_particles), tinyxml2::XML_SUCCESS);
  EXPECT_GT(max_particles, 0);
  double duration = -2, rate = 0;
  ASSERT_NE(child("duration"), nullptr);
  ASSERT_NE(child("emissionRate"), nullptr);
  EXPECT_EQ(child("duration")->QueryDoubleText(&duration), tinyxml2::XML_SUCCESS);
  EXPECT_EQ(child("emissionRate")->QueryDoubleText(&rate), tinyxml2::XML_SUCCESS);
  EXPECT_GT(duration, 0.2);  // a burst, not an endless emitter
  EXPECT_LT(duration, 1.0);
  EXPECT_GT(rate, 0);

  for (const char* e : {"life", "speed", "angle", "startSize", "endSize", "startSpin", "endSpin"}) {
    EXPECT_FALSE(std::isnan(number(e, "value")));
    EXPECT_FALSE(std::isnan(number(e, "variance")));
  }
  for (const char* e : {"gravity", "sourceVariance"}) {
    EXPECT_FALSE(std::isnan(number(e, "x")));
    EXPECT_FALSE(std::isnan(number(e, "y")));
  }
  for (const char* e : {"startColor", "startColorVariance", "endColor", "endColorVariance"}) {
    for (const char* c : {"r", "g", "b", "a"}) {
      const double v = number(e, c);
      EXPECT_GE(v, 0.0) << e << "@" << c;
      EXPECT_LE(v, 1.0) << e << "@" << c;
    }
  }
  const tinyxml2::XMLElement* blend = child("blend");
  ASSERT_NE(blend, nullptr);
  ASSERT_NE(blend->GetText(), nullptr);
  const std::string mode = blend->GetText();
  EXPECT_TRUE(mode == "additive" || mode == "alpha") << mode;

  // Average particle: rises 100-150 px and drifts sideways less than the tube's half width (35 px).
  const double life = number("life", "value");
  const double speed = number("speed", "value");
  const double pi = std::acos(-1.0);
  const double up =
      std::sin(number("angle", "value") * pi / 180) * speed * life + 0.5 * number("gravity", "y") * life * life;
  EXPECT_GE(up, 90.0);
  EXPECT_LE(up, 160.0);
  const double side = number("sourceVariance", "x") + std::sin(number("angle", "variance") * pi / 180) * speed * life;
  EXPECT_LT(side, 35.0);
}

TEST(AssetsBudget, FolderStaysUnderSixMegabytes) {
  std::uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(kAssets))
    if (e.is_regular_file()) total += e.file_size();
  EXPECT_LT(total, 6'000'000u) << total << " bytes";
}

}  // namespace
