// The offscreen SDL renderer draws a small scene into the pixels it should: mapping, scale, rotation,
// opacity, clipping, global z-order, opaque images, text, and the failure paths.
#include <SDL2/SDL_ttf.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/backend/sdl/sdl_stats.h"
#include "render_fixture.h"

using namespace eng;
using namespace sdltest;

namespace {

TEST_F(RenderTest, PositionAndScaleFollowTheExactFitOfANonUniformView) {
  // 200 × 100 design units on 400 × 100 pixels: x doubles, y stays, and y flips.
  open(400, 100, {200, 100});
  solid("red.png", 10, 10, kRed);
  Sprite* s = sprite("red.png", {50, 30});  // covers x 45..55, y 25..35 → pixels x 90..110, y 65..75
  draw();
  EXPECT_TRUE(near(px(91, 66), 255, 0, 0)) << str(px(91, 66));
  EXPECT_TRUE(near(px(109, 74), 255, 0, 0)) << str(px(109, 74));
  for (auto [x, y] : {std::pair{89, 70}, {110, 70}, {100, 64}, {100, 75}})
    EXPECT_TRUE(near(px(x, y), 0, 0, 0)) << x << "," << y << " " << str(px(x, y));

  s->setScale(2.f, 0.5f);  // x 40..60 → 80..120; y 27.5..32.5 → 67.5..72.5
  draw();
  EXPECT_TRUE(near(px(81, 70), 255, 0, 0)) << str(px(81, 70));
  EXPECT_TRUE(near(px(119, 70), 255, 0, 0)) << str(px(119, 70));
  EXPECT_TRUE(near(px(79, 70), 0, 0, 0));
  EXPECT_TRUE(near(px(100, 66), 0, 0, 0));
  EXPECT_TRUE(near(px(100, 73), 0, 0, 0));
  EXPECT_EQ(g_->sdlRenderer().counters().geometry, 0u);
}

TEST_F(RenderTest, AFrameIsMappedThroughTheViewItIsHandedNotTheDirectors) {
  open(200, 100, {768, 1024});  // the director's view: the whole target
  SdlRenderer& r = g_->sdlRenderer();
  // A window of 2000 x 1000 pixels showing a screen half as wide as tall: 50 x 100 in this target.
  View phone(Size{2000, 1000});
  phone.setDesignSize(384, 512, FitPolicy::ExactFit);
  phone.setScreenAspect(1 / 2.f);
  struct Case {
    const char* name;
    const View* view;
    double time;
    SDL_Rect screen;
    float sx, sy;
  };
  phone.shake(1.0, 1.0f);  // a quarter swing in, at 0.99 of its 6 pixels (a hundredth of 500, and a bit)
  const Case cases[] = {
      {"the handed view's screen and design", &phone, 0, {75, 0, 50, 100}, 50.f / 384, 100.f / 512},
      {"its shake at the handed time", &phone, 1.01, {81, 0, 50, 100}, 50.f / 384, 100.f / 512},
      {"no view: the whole target, a unit a pixel", nullptr, 0, {0, 0, 200, 100}, 1.f, 1.f},
  };
  for (const Case& c : cases) {
    r.beginFrame(c.view, c.time);
    r.endFrame();
    const SDL_Rect s = r.screen();
    EXPECT_EQ(s.x, c.screen.x) << c.name;
    EXPECT_EQ(s.y, c.screen.y) << c.name;
    EXPECT_EQ(s.w, c.screen.w) << c.name;
    EXPECT_EQ(s.h, c.screen.h) << c.name;
    EXPECT_FLOAT_EQ(r.scaleX(), c.sx) << c.name;
    EXPECT_FLOAT_EQ(r.scaleY(), c.sy) << c.name;
  }
}

TEST_F(RenderTest, RotationsAndMirrorsTurnTheImage) {
  open(100, 100, {100, 100});
  // Left half red, right half green; top half of a second image red, bottom half green.
  png("lr.png", 20, 20, [](int x, int) { return x < 10 ? kRed : kGreen; });
  png("tb.png", 20, 20, [](int, int y) { return y < 10 ? kRed : kGreen; });
  struct Case {
    const char* image;
    float rotation, scaleX;
    SDL_Color left, right, top, bottom;
  };
  const Case cases[] = {
      {"lr.png", 0, 1, kRed, kGreen, {}, {}},   {"lr.png", 180, 1, kGreen, kRed, {}, {}},
      {"lr.png", 0, -1, kGreen, kRed, {}, {}},  {"tb.png", 180, 1, {}, {}, kGreen, kRed},
      {"tb.png", 90, 1, kGreen, kRed, {}, {}},  // clockwise: the top goes right
      {"tb.png", -90, 1, kRed, kGreen, {}, {}},
  };
  for (const Case& c : cases) {
    scene_->removeAllChildren();
    Sprite* s = sprite(c.image, {50, 50});
    s->setRotation(c.rotation);
    s->setScaleX(c.scaleX);
    draw();
    SCOPED_TRACE(std::string(c.image) + " rotation " + std::to_string(c.rotation) + " scaleX " +
                 std::to_string(c.scaleX));
    if (c.left.a) {
      EXPECT_TRUE(near(px(44, 50), c.left.r, c.left.g, c.left.b)) << str(px(44, 50));
      EXPECT_TRUE(near(px(55, 50), c.right.r, c.right.g, c.right.b)) << str(px(55, 50));
    } else {
      EXPECT_TRUE(near(px(50, 44), c.top.r, c.top.g, c.top.b)) << str(px(50, 44));
      EXPECT_TRUE(near(px(50, 55), c.bottom.r, c.bottom.g, c.bottom.b)) << str(px(50, 55));
    }
    // Still 20 × 20 around the centre.
    EXPECT_TRUE(near(px(38, 50), 0, 0, 0)) << str(px(38, 50));
    EXPECT_TRUE(near(px(61, 50), 0, 0, 0)) << str(px(61, 50));
  }
}

TEST_F(RenderTest, OpacityAndTintModulateTheImage) {
  open(100, 100, {100, 100});
  solid("white.png", 20, 20, kWhite);
  Sprite* a = sprite("white.png", {25, 50});
  a->setOpacity(128);
  Sprite* b = sprite("white.png", {75, 50});
  b->setColor({255, 0, 0});
  ASSERT_TRUE(a->texture()->opaque());
  draw();
  EXPECT_TRUE(near(px(25, 50), 128, 128, 128)) << str(px(25, 50));
  EXPECT_TRUE(near(px(75, 50), 255, 0, 0)) << str(px(75, 50));
}

TEST_F(RenderTest, BlendModesAndTranslucentFills) {
  open(30, 10, {30, 10});
  solid("white.png", 10, 10, kWhite);
  RefPtr<Texture> white = g_->loadTexture("white.png");
  SdlRenderer& r = g_->sdlRenderer();
  beginFrame(r);
  r.fillRect(Affine::identity(), {30, 10}, {0, 255, 0, 255});
  // Additive red on green is yellow; a half-opaque alpha draw mixes; blending off replaces, alpha too.
  r.drawTexture(*white, Affine::identity(), {10, 10}, {255, 0, 0, 255}, BlendMode::Additive);
  r.drawTexture(*white, Affine{1, 0, 0, 1, 10, 0}, {10, 10}, {255, 0, 0, 128}, BlendMode::Alpha);
  r.drawTexture(*white, Affine{1, 0, 0, 1, 20, 0}, {10, 10}, {255, 0, 0, 255}, BlendMode::None);
  // The fade cover: black at half opacity over all of it.
  r.fillRect(Affine::identity(), {30, 10}, {0, 0, 0, 128});
  r.endFrame();
  EXPECT_TRUE(near(px(5, 5), 127, 127, 0)) << str(px(5, 5));
  EXPECT_TRUE(near(px(15, 5), 64, 63, 0)) << str(px(15, 5));
  EXPECT_TRUE(near(px(25, 5), 127, 0, 0)) << str(px(25, 5));
}

TEST_F(RenderTest, OpaqueImagesAreDetectedAndStillShowWithBlendingOff) {
  open(100, 100, {100, 100});
  solid("opaque.png", 20, 20, kBlue);
  png("one_hole.png", 20, 20, [](int x, int y) { return x == 3 && y == 3 ? SDL_Color{0, 0, 255, 254} : kBlue; });
  solid("half.png", 20, 20, {0, 0, 255, 128});
  sdltest::writeSolidPng(tmp_.file("rgb.png"), 20, 20, kBlue, SDL_PIXELFORMAT_RGB24);

  for (const char* name : {"opaque.png", "one_hole.png", "half.png", "rgb.png"}) {
    RefPtr<Texture> t = g_->loadTexture(name);
    const bool expectOpaque = std::string(name) == "opaque.png" || std::string(name) == "rgb.png";
    EXPECT_EQ(t->opaque(), expectOpaque) << name;
    // Whatever the file's own format, the texture is in the renderer's.
    Uint32 format = 0;
    SDL_QueryTexture(static_cast<SdlTexture*>(t.get())->sdlTexture(), &format, nullptr, nullptr, nullptr);
    EXPECT_EQ(format, g_->nativeFormat()) << name;
  }
  Sprite* opaque = sprite("opaque.png", {25, 50});
  Sprite* half = sprite("half.png", {75, 50});
  draw();
  // The opaque image went down with blending off, the translucent one blended.
  const auto blendOf = [](Sprite* s) {
    SDL_BlendMode m;
    SDL_GetTextureBlendMode(static_cast<SdlTexture*>(s->texture())->sdlTexture(), &m);
    return m;
  };
  EXPECT_EQ(blendOf(opaque), SDL_BLENDMODE_NONE);
  EXPECT_EQ(blendOf(half), SDL_BLENDMODE_BLEND);
  EXPECT_TRUE(near(px(25, 50), 0, 0, 255)) << str(px(25, 50));
  EXPECT_TRUE(near(px(75, 50), 0, 0, 128)) << str(px(75, 50));  // blended over black
}

TEST_F(RenderTest, ClipsIntersectAndCutChildren) {
  open(100, 100, {100, 100});
  solid("white.png", 100, 100, kWhite);
  auto* clip = createAutoreleased<ClipNode>();
  clip->setContentSize({40, 40});
  clip->setPosition(10, 10);  // clips to x 10..50, y 10..50 (pixels y 50..90)
  scene_->addChild(clip);
  Sprite* inside = sprite("white.png", {40, 40}, clip);  // world centre (50, 50)
  (void)inside;
  draw();
  EXPECT_TRUE(near(px(11, 89), 255, 255, 255)) << str(px(11, 89));
  EXPECT_TRUE(near(px(49, 51), 255, 255, 255)) << str(px(49, 51));
  EXPECT_TRUE(near(px(9, 70), 0, 0, 0));
  EXPECT_TRUE(near(px(51, 70), 0, 0, 0));
  EXPECT_TRUE(near(px(30, 49), 0, 0, 0));
  EXPECT_TRUE(near(px(30, 91), 0, 0, 0));

  // Nested clips intersect; a disjoint one draws nothing; popping restores the outer one.
  SdlRenderer& r = g_->sdlRenderer();
  RefPtr<Texture> white = g_->loadTexture("white.png");
  beginFrame(r);
  r.pushClip({0, 0, 60, 60});
  r.pushClip({40, 40, 60, 60});  // → 40..60
  r.drawTexture(*white, Affine::identity(), {100, 100}, {255, 255, 255, 255}, BlendMode::None);
  r.pushClip({80, 80, 10, 10});  // disjoint from 40..60
  r.drawTexture(*white, Affine::identity(), {100, 100}, {255, 0, 0, 255}, BlendMode::None);
  r.popClip();
  r.popClip();
  r.fillRect(Affine{1, 0, 0, 1, 0, 90}, {5, 5}, {0, 255, 0, 255});  // only the outer clip holds: cut away
  r.fillRect(Affine{1, 0, 0, 1, 0, 0}, {5, 5}, {0, 255, 0, 255});
  r.popClip();
  r.endFrame();
  EXPECT_TRUE(near(px(50, 50), 255, 255, 255)) << str(px(50, 50));
  EXPECT_TRUE(near(px(30, 50), 0, 0, 0)) << str(px(30, 50));
  EXPECT_TRUE(near(px(50, 30), 0, 0, 0)) << str(px(50, 30));
  EXPECT_TRUE(near(px(85, 15), 0, 0, 0)) << str(px(85, 15));
  EXPECT_TRUE(near(px(2, 8), 0, 0, 0)) << str(px(2, 8));
  EXPECT_TRUE(near(px(2, 97), 0, 255, 0)) << str(px(2, 97));
}

TEST_F(RenderTest, GlobalZOrderDrawsOverLaterSiblings) {
  open(100, 100, {100, 100});
  solid("red.png", 20, 20, kRed);
  solid("green.png", 20, 20, kGreen);
  Sprite* top = sprite("red.png", {50, 50});
  top->setGlobalZOrder(3.f);
  sprite("green.png", {55, 50});
  sprite("green.png", {45, 50});
  draw();
  EXPECT_TRUE(near(px(50, 50), 255, 0, 0)) << str(px(50, 50));
  EXPECT_TRUE(near(px(63, 50), 0, 255, 0)) << str(px(63, 50));  // the green one outside the red
}

TEST_F(RenderTest, SkewedQuadsGoThroughTilesEvenAcrossTheWholeTarget) {
  // A rotated child of a non-uniformly scaled parent is a true skew. At full-target size the single-quad
  // triangle path of the software renderer reads out of bounds; the tiles must not.
  open(768, 1024, {768, 1024});
  solid("big.png", 768, 1024, kWhite);
  Node* parent = Node::create();
  parent->setPosition(384, 512);
  parent->setScale(1.6f, 1.f);
  scene_->addChild(parent);
  Sprite* s = sprite("big.png", {0, 0}, parent);
  s->setRotation(30.f);
  g_->sdlRenderer().resetCounters();
  draw();
  EXPECT_EQ(g_->sdlRenderer().counters().geometry, 1u);
  EXPECT_TRUE(near(px(384, 512), 255, 255, 255)) << str(px(384, 512));
  EXPECT_TRUE(near(px(2, 2), 0, 0, 0)) << str(px(2, 2));  // a corner the skewed image leaves black
}

TEST_F(RenderTest, MissingImageGivesAnEmptyTextureAndOneLogLine) {
  open(50, 50, {50, 50});
  sdltest::LogCapture log;
  RefPtr<Texture> a = g_->loadTexture("nope.png");
  RefPtr<Texture> b = g_->loadTexture("nope.png");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->empty());
  EXPECT_EQ(a->width(), 0);
  EXPECT_EQ(a->height(), 0);
  EXPECT_EQ(log.count("nope.png"), 1);
  // Drawing it is harmless.
  sprite("nope.png", {25, 25});
  draw();
  EXPECT_TRUE(near(px(25, 25), 0, 0, 0));

  // A file that is not an image is the same.
  std::FILE* f = std::fopen(tmp_.file("junk.png").c_str(), "w");
  std::fputs("not a png", f);
  std::fclose(f);
  EXPECT_TRUE(g_->loadTexture("junk.png")->empty());
  EXPECT_EQ(log.count("junk.png"), 1);
}

TEST_F(RenderTest, TexturesAreCachedByName) {
  open(50, 50, {50, 50});
  solid("red.png", 4, 4, kRed);
  RefPtr<Texture> a = g_->loadTexture("red.png");
  EXPECT_EQ(a.get(), g_->loadTexture("red.png").get());
  EXPECT_EQ(a->width(), 4);
  EXPECT_EQ(a->source, "red.png");
}

TEST_F(RenderTest, TextIsWhiteSizedAndAlignedInItsBox) {
  const std::string font = sdltest::testFont();
  if (font.empty()) GTEST_SKIP() << "no TrueType font on this machine";
  open(300, 100, {300, 100});
  TextStyle st;
  st.font = font;
  st.size = 24;

  RefPtr<Texture> plain = g_->renderText("Hello", st);
  ASSERT_FALSE(plain->empty());
  EXPECT_GT(plain->width(), 30);
  EXPECT_GE(plain->height(), 24);
  EXPECT_EQ(plain.get(), g_->renderText("Hello", st).get());  // cached
  TextStyle bold = st;
  bold.bold = true;
  RefPtr<Texture> boldText = g_->renderText("Hello", bold);
  EXPECT_NE(boldText.get(), plain.get());
  EXPECT_GE(boldText->width(), plain->width());

  // Where the ink lands inside a 200 × 80 box, by alignment.
  struct Case {
    TextStyle::HAlign h;
    TextStyle::VAlign v;
    int expectColumn;  // 0 left third, 1 middle, 2 right
    int expectRow;     // 0 top third, 1 middle, 2 bottom
  };
  const Case cases[] = {{TextStyle::HAlign::Left, TextStyle::VAlign::Top, 0, 0},
                        {TextStyle::HAlign::Center, TextStyle::VAlign::Center, 1, 1},
                        {TextStyle::HAlign::Right, TextStyle::VAlign::Bottom, 2, 2}};
  for (const Case& c : cases) {
    TextStyle boxed = st;
    boxed.box = {200, 80};
    boxed.hAlign = c.h;
    boxed.vAlign = c.v;
    RefPtr<Texture> t = g_->renderText("Hi", boxed);
    ASSERT_EQ(t->width(), 200);
    ASSERT_EQ(t->height(), 80);
    // Draw it at the origin, white on black, and find the ink's centre.
    SdlRenderer& r = g_->sdlRenderer();
    beginFrame(r);
    r.drawTexture(*t, Affine{1, 0, 0, 1, 0, 20}, {200, 80}, {255, 255, 255, 255}, BlendMode::Alpha);
    r.endFrame();
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 300; ++x)
        if (px(x, y).r > 128) {
          EXPECT_TRUE(near(px(x, y), px(x, y).r, px(x, y).r, px(x, y).r, 0)) << "text is not white";
          sx += x;
          sy += y;
          ++n;
        }
    ASSERT_GT(n, 20);
    EXPECT_EQ(static_cast<int>(sx / n) * 3 / 200, c.expectColumn);
    EXPECT_EQ(static_cast<int>(sy / n) * 3 / 80, c.expectRow);
  }

  // A long line wraps to the box width.
  TextStyle narrow = st;
  narrow.box = {80, 0};
  RefPtr<Texture> wrapped = g_->renderText("one two three four", narrow);
  EXPECT_EQ(wrapped->width(), 80);
  EXPECT_GT(wrapped->height(), 2 * plain->height() - 4);
}

TEST_F(RenderTest, TextCacheStaysBoundedAndAMissingFontLogsOnce) {
  const std::string font = sdltest::testFont();
  if (font.empty()) GTEST_SKIP() << "no TrueType font on this machine";
  open(10, 10, {10, 10});
  TextStyle st;
  st.font = font;
  st.size = 10;
  for (int i = 0; i < 300; ++i) (void)g_->renderText(std::to_string(i), st);
  EXPECT_LE(g_->cachedTexts(), SdlGraphics::kTextCacheSize);

  sdltest::LogCapture log;
  TextStyle missing = st;
  missing.font = tmp_.file("nofont.ttf");
  EXPECT_TRUE(g_->renderText("a", missing)->empty());
  EXPECT_TRUE(g_->renderText("b", missing)->empty());
  EXPECT_EQ(log.count("nofont.ttf"), 1);
}

TEST_F(RenderTest, OneFontServesEverySizeAndDrawsEachAsIfOpenedAtIt) {
  const std::string font = sdltest::testFont();
  if (font.empty()) GTEST_SKIP() << "no TrueType font on this machine";
  open(10, 10, {10, 10});
  TextStyle st;
  st.font = font;
  st.size = 24;
  // The same text at 24 points from a fresh device, and from one that drew at 40 and 12 points first.
  const auto pixelsOf = [](const Texture& t) {
    const auto& st = static_cast<const SdlTexture&>(t);
    const PixelBlock b = st.lockPixels();
    std::vector<std::uint32_t> v;
    for (int y = 0; y < b.part.h; ++y)
      for (int x = 0; x < b.part.w; ++x)
        v.push_back(reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const Uint8*>(b.pixels) +
                                                           static_cast<std::ptrdiff_t>(y) * b.pitch)[x]);
    st.unlockPixels();
    return std::make_pair(b.part, v);
  };
  const auto fresh = pixelsOf(*g_->renderText("Resized?", st));
  g_->clearCaches();
  for (const float size : {40.f, 12.f}) {
    TextStyle other = st;
    other.size = size;
    EXPECT_FALSE(g_->renderText("Other sizes", other)->empty());
  }
  const auto after = pixelsOf(*g_->renderText("Resized?", st));
  EXPECT_EQ(after.first, fresh.first);
  EXPECT_TRUE(after.second == fresh.second);
}

TEST_F(RenderTest, CaptureSceneSavesTheRunningSceneAsRgbaPng) {
  open(60, 40, {60, 40});
  solid("red.png", 10, 10, kRed);
  sprite("red.png", {10, 30});  // pixels 5..15, 5..15
  const std::string out = tmp_.file("shot.png");
  ASSERT_TRUE(g_->captureScene(out));
  SDL_Surface* s = IMG_Load(out.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 60);
  EXPECT_EQ(s->h, 40);
  EXPECT_TRUE(SDL_ISPIXELFORMAT_ALPHA(s->format->format));
  EXPECT_TRUE(near(sdltest::pixelAt(s, 10, 10), 255, 0, 0)) << str(sdltest::pixelAt(s, 10, 10));
  EXPECT_EQ(sdltest::pixelAt(s, 10, 10).a, 255);
  EXPECT_TRUE(near(sdltest::pixelAt(s, 30, 30), 0, 0, 0));
  SDL_FreeSurface(s);

  // savePng writes what was drawn last; an unwritable path fails without a crash.
  draw();
  EXPECT_TRUE(g_->savePng(tmp_.file("frame.png")));
  sdltest::LogCapture log;
  EXPECT_FALSE(g_->savePng(tmp_.file("no/such/dir/frame.png")));
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(RenderTest, TexturesOutliveTheirDevice) {
  open(20, 20, {20, 20});
  solid("red.png", 4, 4, kRed);
  RefPtr<Texture> kept = g_->loadTexture("red.png");
  Director::getInstance()->setGraphics(nullptr);
  g_.reset();  // the renderer goes; the texture must not free anything twice
  EXPECT_EQ(static_cast<SdlTexture*>(kept.get())->sdlTexture(), nullptr);
  EXPECT_EQ(kept->width(), 4);
}

TEST_F(RenderTest, StatisticsShowFiguresInTheBottomLeftCorner) {
  open(300, 200, {300, 200});
  SdlStats stats;
  for (int i = 0; i <= 30; ++i) stats.frame(i / 60.0, 0.002, 7);
  EXPECT_EQ(stats.text(), "60.0 FPS\n2.00 MS\n7 NODES");
  // Over the finished frame, as the platform draws them.
  SdlRenderer& r = g_->sdlRenderer();
  beginFrame(r);
  r.endFrame();
  stats.draw(g_->sdl());
  SDL_RenderFlush(g_->sdl());
  // Three lines of at most 8 glyphs at 2 pixels per font pixel: about 100 × 60 pixels.
  int inkBottomLeft = 0, inkElsewhere = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      if (px(x, y).r <= 200) continue;
      if (x < 110 && y >= 135)
        ++inkBottomLeft;
      else
        ++inkElsewhere;
    }
  }
  EXPECT_GT(inkBottomLeft, 50);
  EXPECT_EQ(inkElsewhere, 0);
}

}  // namespace
