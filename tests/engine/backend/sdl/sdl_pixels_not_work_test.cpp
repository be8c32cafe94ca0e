// The renderer draws the pixels, not the work: what a later opaque draw covers is left out (the clear
// under a background, the ad cover under the banner), nothing larger than the window reaches SDL,
// images keep only their non-transparent part, the surround is painted where it shows and only when it
// changed, and on the software renderer images come from copies made once at the size, mirroring and
// tint they are drawn with, while animations draw directly until they hold still.
#include <memory>

#include "engine/backend/sdl/sized_copies.h"
#include "engine/nodes/texture_cache.h"
#include "render_fixture.h"

using namespace eng;
using namespace sdltest;

namespace {

class PixelsNotWork : public RenderTest {
 protected:
  const SdlRenderer::Counters& counters() { return g_->sdlRenderer().counters(); }
  SizedCopies& copies() { return *g_->sdlRenderer().sizedCopies(); }
  // Draws a frame and says what it issued.
  SdlRenderer::Counters frame() {
    g_->sdlRenderer().resetCounters();
    draw();
    return counters();
  }
};

TEST_F(PixelsNotWork, WhatALaterOpaqueDrawCoversIsNotDrawn) {
  open(100, 100, {100, 100});
  solid("bg.png", 100, 100, kBlue);
  solid("small.png", 10, 10, kRed);
  sprite("small.png", {50, 50});  // under the background: never seen
  sprite("bg.png", {50, 50});
  Sprite* top = sprite("small.png", {20, 20});
  SdlRenderer::Counters n = frame();
  // The clear and the small image under the background go; the background and the one over it stay.
  EXPECT_EQ(n.hidden, 2u);
  EXPECT_EQ(n.fills, 0u);
  EXPECT_EQ(n.copies, 2u);
  EXPECT_TRUE(near(px(50, 50), 0, 0, 255)) << str(px(50, 50));
  EXPECT_TRUE(near(px(20, 80), 255, 0, 0)) << str(px(20, 80));
  // Without a background the screen is cleared to black again.
  scene_->removeAllChildren();
  top = sprite("small.png", {20, 20});
  n = frame();
  EXPECT_EQ(n.hidden, 0u);
  EXPECT_EQ(n.fills, 1u);
  EXPECT_TRUE(near(px(50, 50), 0, 0, 0)) << str(px(50, 50));
  (void)top;
}

TEST_F(PixelsNotWork, AFullWindowCoverTurnedOverShowsItsStripAndHidesUnderAnOpaqueBanner) {
  // The ad cover: a whole-window image, transparent but for a strip along its top, turned by 180° so the
  // strip lies along the bottom of the window.
  open(100, 200, {100, 200});
  png("cover.png", 100, 200, [](int, int y) { return y < 20 ? SDL_Color{10, 10, 10, 255} : SDL_Color{0, 0, 0, 0}; });
  solid("bg.png", 100, 200, kGreen);
  sprite("bg.png", {50, 100});
  Sprite* cover = sprite("cover.png", {50, 100});
  cover->setRotation(180);
  const auto* t = static_cast<const SdlTexture*>(cover->texture());
  EXPECT_EQ(t->width(), 100);
  EXPECT_EQ(t->height(), 200);
  EXPECT_EQ(t->ink(), (PixelRect{0, 0, 100, 20}));  // only the strip is kept

  SdlRenderer::Counters n = frame();
  EXPECT_EQ(n.rotated + n.scaled + n.geometry, 0u);  // a mirrored copy, made once
  EXPECT_EQ(n.pixels, 100u * 200u + 100u * 20u);     // the background and the strip, nothing else
  EXPECT_TRUE(near(px(50, 190), 10, 10, 10)) << str(px(50, 190));
  EXPECT_TRUE(near(px(50, 170), 0, 255, 0)) << str(px(50, 170));

  // An overlay that paints the strip's rectangle opaque after the scene (as the banner does): the cover
  // is not drawn at all.
  Director::getInstance()->setOverlayDrawer(0, [](Renderer& r) {
    r.fillRect(Affine::identity(), {100, 20}, {200, 200, 200, 255});
  });
  n = frame();
  EXPECT_EQ(n.hidden, 2u);  // the clear and the cover
  EXPECT_EQ(n.pixels, 100u * 200u + 100u * 20u);
  EXPECT_TRUE(near(px(50, 190), 200, 200, 200)) << str(px(50, 190));
  Director::getInstance()->setOverlayDrawer(0, nullptr);
}

TEST_F(PixelsNotWork, NothingLargerThanTheWindowReachesSdl) {
  // A backdrop stretched to three times the window, opaque but drawn half transparent: SDL gets only the
  // window's part (over the clear), and the copy holds only that part.
  open(60, 80, {60, 80});
  solid("black.png", 20, 20, {0, 0, 0, 255});
  Sprite* backdrop = sprite("black.png", {30, 40});
  backdrop->setScale(9.f, 12.f);
  backdrop->setOpacity(128);
  const SdlRenderer::Counters n = frame();
  EXPECT_EQ(n.pixels, 2u * 60u * 80u);
  EXPECT_EQ(n.scaled, 0u);
  EXPECT_LE(copies().bytes(), 60u * 80u * 4u);
  EXPECT_TRUE(near(px(1, 1), 0, 0, 0)) << str(px(1, 1));
}

TEST_F(PixelsNotWork, ASettledLookComesFromOneCopyAndAnAnimationDrawsDirectlyUntilItHoldsStill) {
  // 200 × 100 design units on 100 × 100 pixels: every image is drawn at half its width.
  open(100, 100, {200, 100});
  solid("red.png", 40, 40, kRed);
  Sprite* s = sprite("red.png", {100, 50});
  SdlRenderer::Counters n = frame();
  EXPECT_EQ(copies().made(), 1u);  // the first time it shows
  EXPECT_EQ(n.copies, 1u);
  EXPECT_EQ(n.scaled, 0u);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(copies().made(), 1u);

  // Growing a little every frame: drawn stretched, no copy made.
  for (int i = 1; i <= 5; ++i) {
    s->setScale(1.f + 0.1f * static_cast<float>(i));
    n = frame();
    EXPECT_EQ(n.scaled, 1u) << i;
  }
  EXPECT_EQ(copies().made(), 1u);
  // Held still: one frame more drawn directly, then a copy of the new size.
  n = frame();
  EXPECT_EQ(copies().made(), 2u);
  EXPECT_EQ(n.copies, 1u);
  frame();
  EXPECT_EQ(copies().made(), 2u);

  // A fade: the copy of that size tinted as it is drawn, no new copy, nothing stretched.
  for (int i = 1; i <= 5; ++i) {
    s->setOpacity(static_cast<std::uint8_t>(255 - 40 * i));
    n = frame();
    EXPECT_EQ(n.scaled, 0u) << i;
    EXPECT_EQ(n.copies, 1u) << i;
  }
  EXPECT_EQ(copies().made(), 2u);
  EXPECT_TRUE(near(px(50, 50), 55, 0, 0, 4)) << str(px(50, 50));
}

TEST_F(PixelsNotWork, AnAnimationThatRepeatsGetsACopyOfEachLookTheSecondTimeRoundAndKeepsThem) {
  // A pulse (five sizes) and a blink (five opacities) played three times over, as the home screen's
  // button and title do: the first round drawn directly, the second made into copies, the third only
  // drawn from them.
  open(100, 100, {200, 100});
  solid("red.png", 40, 40, kRed);
  Sprite* s = sprite("red.png", {100, 50});
  frame();
  const std::uint64_t before = copies().made();
  struct Round {
    std::uint64_t made = 0, scaled = 0, fromCopies = 0;
  };
  const auto round = [&] {
    Round r;
    const std::uint64_t made = copies().made();
    for (int i = 1; i <= 5; ++i) {
      s->setScale(1.f + 0.1f * static_cast<float>(i));
      s->setOpacity(255);
      const SdlRenderer::Counters n = frame();
      r.scaled += n.scaled;
      r.fromCopies += n.copies;
    }
    for (int i = 1; i <= 5; ++i) {
      s->setOpacity(static_cast<std::uint8_t>(255 - 40 * i));
      const SdlRenderer::Counters n = frame();
      r.scaled += n.scaled;
      r.fromCopies += n.copies;
    }
    r.made = copies().made() - made;
    return r;
  };
  const Round first = round(), second = round(), third = round();
  EXPECT_EQ(first.scaled, 10u) << "the first round was not drawn directly";
  EXPECT_GE(second.made, 8u);
  EXPECT_EQ(second.scaled, 0u);
  EXPECT_EQ(third.made, 0u) << "the copies of the second round were not kept";
  EXPECT_EQ(third.scaled, 0u);
  EXPECT_EQ(third.fromCopies, 10u);
  EXPECT_GT(copies().made(), before);
}

TEST_F(PixelsNotWork, CopiesGoWithTheirImageAndStayWithinTheirBudget) {
  open(100, 100, {200, 100});
  solid("a.png", 40, 40, kRed);
  sprite("a.png", {100, 50});
  frame();
  EXPECT_GT(copies().bytes(), 0u);
  scene_->removeAllChildren();
  AutoreleasePool::drain();  // the sprite goes, as at the end of a frame
  TextureCache::getInstance().clear();
  g_->clearCaches();
  EXPECT_EQ(copies().bytes(), 0u);

  // A budget of two 20 × 40 copies: drawing three images keeps the two drawn last, never one drawn in the
  // frame still being drawn.
  SizedCopies small(g_->sdl(), g_->nativeFormat(), std::size_t{2} * 20 * 40 * 4);
  RefPtr<Texture> images[3];
  for (int i = 0; i < 3; ++i) {
    const std::string name = "i" + std::to_string(i) + ".png";
    solid(name, 40, 40, kBlue);
    images[i] = g_->loadTexture(name);
  }
  SizedCopies::Look look;
  look.w = 20;
  look.h = 40;
  look.part = {0, 0, 20, 40};
  for (const RefPtr<Texture>& t : images) {
    ASSERT_NE(small.find(static_cast<const SdlTexture&>(*t), look), nullptr);
    small.endFrame();
  }
  EXPECT_EQ(small.count(), 2u);
  EXPECT_LE(small.bytes(), 2u * 20 * 40 * 4);
  for (const RefPtr<Texture>& t : images) ASSERT_NE(small.find(static_cast<const SdlTexture&>(*t), look), nullptr);
  EXPECT_EQ(small.count(), 3u);  // all three in use in this frame
  small.endFrame();
  EXPECT_EQ(small.count(), 3u);  // all drawn in the frame just ended: none is older than another
}

TEST_F(PixelsNotWork, ImagesKeepOnlyTheirNonTransparentPart) {
  open(40, 40, {40, 40});
  png("dot.png", 20, 20, [](int x, int y) {
    return x >= 5 && x < 9 && y >= 6 && y < 9 ? kRed : SDL_Color{0, 255, 0, 0};
  });
  Sprite* s = sprite("dot.png", {20, 20});  // pixels 10..30
  const auto* t = static_cast<const SdlTexture*>(s->texture());
  EXPECT_EQ(t->ink(), (PixelRect{5, 6, 4, 3}));
  EXPECT_EQ(s->getContentSize(), (Size{20, 20}));
  const SdlRenderer::Counters n = frame();
  EXPECT_EQ(n.pixels, 40u * 40u + 4u * 3u);
  EXPECT_TRUE(near(px(15, 16), 255, 0, 0)) << str(px(15, 16));
  EXPECT_TRUE(near(px(14, 16), 0, 0, 0)) << str(px(14, 16));
  EXPECT_TRUE(near(px(15, 19), 0, 0, 0)) << str(px(15, 19));
}

TEST_F(PixelsNotWork, TheSurroundIsPaintedWhereItShowsAndOnlyWhenItChanged) {
  // A 9:16 screen in a 200 × 160 target: 90 × 160 in the middle, the surround left and right of it.
  open(200, 160, {90, 160});
  Director::getInstance()->view()->setScreenAspect(9 / 16.f);
  solid("bg.png", 90, 160, kBlue);
  sprite("bg.png", {45, 80});
  SdlRenderer& r = g_->sdlRenderer();
  r.setSurroundColour({20, 30, 40});
  SdlRenderer::Counters n = frame();
  EXPECT_EQ(r.screen().x, 55);
  EXPECT_EQ(n.fills, 2u);  // the strips left and right; the clear went under the background
  EXPECT_EQ(n.pixels, 200u * 160u);
  EXPECT_TRUE(near(px(10, 80), 20, 30, 40)) << str(px(10, 80));
  EXPECT_TRUE(near(px(190, 80), 20, 30, 40)) << str(px(190, 80));
  EXPECT_TRUE(near(px(100, 80), 0, 0, 255)) << str(px(100, 80));
  // The surface keeps it: the next frame paints the screen only.
  n = frame();
  EXPECT_EQ(n.fills, 0u);
  EXPECT_EQ(n.pixels, 90u * 160u);
  EXPECT_TRUE(near(px(10, 80), 20, 30, 40)) << str(px(10, 80));
  // Another colour is painted once.
  r.setSurroundColour({200, 0, 0});
  EXPECT_EQ(frame().fills, 2u);
  EXPECT_TRUE(near(px(10, 80), 200, 0, 0)) << str(px(10, 80));
  EXPECT_EQ(frame().fills, 0u);
  // A capture draws into a target of its own: the surround is painted there, and again afterwards.
  EXPECT_TRUE(g_->captureScene(tmp_.file("shot.png")));
  EXPECT_EQ(frame().fills, 2u);
}

}  // namespace
