// The null graphics device: sizes from PNG headers through the asset reader (the same sizes the SDL
// backend decodes for the game's images), estimated text, a renderer that only counts, and a whole scene
// drawn through it.
#include "engine/backend/null/null_graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/backend/null/png_header.h"
#include "engine/backend/sdl/sdl_graphics.h"
#include "engine/core/asset_reader.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/texture_cache.h"

using namespace eng;

namespace {

// Big-endian, as PNG stores its integers: each cast keeps the low eight bits, so 400 (0x190)
// becomes the bytes 00 00 01 90.
std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG file's first bytes: signature, IHDR, then the given chunk types (empty chunks, no CRC check needed).
std::string pngBytes(std::uint32_t w, std::uint32_t h, char colourType,
                     const std::vector<std::string>& chunks = {"IDAT"}) {
  std::string b("\x89PNG\r\n\x1a\n", 8);
  // The 13 bytes of IHDR are width, height, a bit depth of 8, the colour type, then compression,
  // filter and interlace at 0. The braces build the string from single chars, so its zero bytes
  // are kept. With the zero CRC, the signature and IHDR take 33 bytes.
  b += be32(13) + "IHDR" + be32(w) + be32(h) + std::string{8, colourType, 0, 0, 0} + be32(0);
  for (const auto& c : chunks) b += be32(0) + c + be32(0);
  return b;
}

TEST(PngHeader, GivesTheSizeAndWhetherTheImageCanHaveTransparency) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<PngHeader> want;
  };
  // Colour types 6 and 4 carry alpha; 2 and 3 do not, and are opaque unless a tRNS chunk comes
  // before IDAT. The GIF text is longer than a header, so its length alone cannot be why it is
  // refused. The cut to 20 bytes ends just after the width, leaving no height to read.
  const Case cases[] = {
      {"RGBA", pngBytes(64, 32, 6), PngHeader{64, 32, false}},
      {"grey with alpha", pngBytes(3, 5, 4), PngHeader{3, 5, false}},
      {"RGB", pngBytes(80, 400, 2), PngHeader{80, 400, true}},
      {"RGB with a transparent colour", pngBytes(80, 400, 2, {"tRNS", "IDAT"}), PngHeader{80, 400, false}},
      {"a transparency chunk after the data is not one", pngBytes(8, 8, 3, {"IDAT", "tRNS"}), PngHeader{8, 8, true}},
      {"zero wide", pngBytes(0, 8, 6), std::nullopt},
      {"not a PNG", std::string("GIF89a and more bytes than a header needs, surely"), std::nullopt},
      {"cut short", pngBytes(64, 32, 6).substr(0, 20), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = readPngHeader(c.bytes);
    // Stops the test when only one side has a value, so past the next line both can be
    // dereferenced.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_EQ(got->width, c.want->width);
    EXPECT_EQ(got->height, c.want->height);
    EXPECT_EQ(got->opaque, c.want->opaque);
  }
}

// Serves images from a map in memory and collects log lines. The reader and sink it installs
// capture the fixture itself, so TearDown must take both out before it is destroyed.
class NullGraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files["ball.png"] = pngBytes(64, 32, 6);
    files["tube.png"] = pngBytes(80, 400, 2);
    files["notes.txt"] = "not an image";
    setAssetReader([this](const std::string& name) -> std::optional<std::string> {
      auto it = files.find(name);
      if (it == files.end()) return std::nullopt;
      return it->second;
    });
    previous = setLogSink([this](std::string_view l) { log.emplace_back(l); });
  }
  void TearDown() override {
    setLogSink(previous);
    setAssetReader(nullptr);
    Director::reset();
    // The cache is a singleton: emptied here so that no test finds the textures of the one before.
    TextureCache::getInstance().clear();
  }

  std::map<std::string, std::string> files;
  std::vector<std::string> log;
  LogSink previous;
};

TEST_F(NullGraphicsTest, ImagesHaveTheSizesOfTheirFilesAndAreCachedByName) {
  NullGraphics g;
  const auto ball = g.loadTexture("ball.png");
  EXPECT_EQ(ball->width(), 64);
  EXPECT_EQ(ball->height(), 32);
  EXPECT_FALSE(ball->opaque());
  EXPECT_EQ(ball->source, "ball.png");
  EXPECT_TRUE(g.loadTexture("tube.png")->opaque());
  // Compares addresses: the second load of a name must give the very same texture, which is why
  // three calls count as two loads.
  EXPECT_EQ(g.loadTexture("ball.png").get(), ball.get());
  EXPECT_EQ(g.imageLoads(), 2u);
  EXPECT_TRUE(log.empty());

  // A failed load still gives a texture, an empty one, whether the file is missing or unreadable
  // as PNG.
  for (const char* missing : {"gone.png", "notes.txt", "gone.png"}) EXPECT_TRUE(g.loadTexture(missing)->empty());
  EXPECT_EQ(log.size(), 2u) << "one line per name";
}

TEST_F(NullGraphicsTest, TextIsEstimatedOrSizedByItsBox) {
  NullGraphics g;
  TextStyle s;
  s.size = 20;
  const auto t = g.renderText("Level 12", s);  // 8 characters × 0.6 × 20
  EXPECT_EQ(t->width(), 96);
  EXPECT_EQ(t->height(), 20);
  // In UTF-8 this letter is two bytes: one character gives 0.6 × 20 = 12, where counting bytes
  // would give 24.
  EXPECT_EQ(g.renderText("é", s)->width(), 12) << "characters, not bytes";
  s.box = {300, 50};
  const auto boxed = g.renderText("Level 12", s);
  EXPECT_EQ(boxed->width(), 300);
  EXPECT_EQ(boxed->height(), 50);
  EXPECT_EQ(g.textRenders(), 3u);
}

TEST_F(NullGraphicsTest, GivenSizersReplaceTheFilesAndTheEstimate) {
  NullGraphics g(
      [](const std::string& name) -> std::optional<NullGraphics::ImageSize> {
        if (name == "a.png") return NullGraphics::ImageSize{7, 9, true};
        return std::nullopt;
      },
      [](const std::string& text, const TextStyle&) {
        return Size{float(text.size()), 1};
      });
  EXPECT_EQ(g.loadTexture("a.png")->width(), 7);
  // The fixture does have this file, so an empty texture shows that the reader is not a fallback
  // when the sizer returns nothing.
  EXPECT_TRUE(g.loadTexture("ball.png")->empty());
  EXPECT_EQ(g.renderText("abc", {})->width(), 3);
}

TEST_F(NullGraphicsTest, AWholeSceneIsLaidOutAndDrawnThroughIt) {
  NullGraphics g;
  Director* d = Director::getInstance();
  d->setView(std::make_unique<View>(Size{768, 1024}));
  d->setGraphics(&g);
  Scene* scene = Scene::create();
  Sprite* ball = Sprite::create("ball.png");
  scene->addChild(ball);
  d->runWithScene(scene);
  // Checked before stepFrame, so the size must be known without a frame having been stepped.
  EXPECT_EQ(ball->getContentSize(), (Size{64, 32})) << "layout sees the real image size";
  d->stepFrame(1.0 / 60);
  EXPECT_EQ(g.nullRenderer().counters().frames, 1u);
  EXPECT_EQ(g.nullRenderer().counters().textures, 1u);
}

}  // namespace

namespace {

// The game's own images: the sizes read from their headers are the sizes SDL_image decodes.
TEST(NullGraphicsOnTheGamesImages, EveryImageHasTheSizeTheDrawingBackendGivesIt) {
  const std::string assets = std::string(MARBLESORT_SOURCE_DIR) + "/assets";
  // Set before SDL is started below, so that no display is needed.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  auto sdl = SdlGraphics::createOffscreen(16, 16, [&](const std::string& n) { return assets + "/" + n; });
  ASSERT_NE(sdl, nullptr);
  // Refers to the local `assets`, and no fixture cleans up here, so the reader is removed before
  // the test returns. The ASSERT above comes first, so its early return leaves no reader behind.
  setAssetReader([&](const std::string& n) { return readFileBytes(assets + "/" + n); });
  NullGraphics null;
  int images = 0;
  for (const auto& entry : std::filesystem::directory_iterator(assets)) {
    if (entry.path().extension() != ".png") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const auto drawn = sdl->loadTexture(name);
    const auto sized = null.loadTexture(name);
    // Without this, two failed loads of equal size would pass as a match.
    EXPECT_FALSE(sized->empty());
    EXPECT_EQ(sized->width(), drawn->width());
    EXPECT_EQ(sized->height(), drawn->height());
    ++images;
  }
  setAssetReader(nullptr);
  // A folder without PNG files would otherwise pass with nothing compared.
  EXPECT_GT(images, 0);
}

}  // namespace
