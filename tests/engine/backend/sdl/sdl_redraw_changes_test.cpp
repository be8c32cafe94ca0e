// Where the target keeps its picture (a browser's canvas; here an offscreen surface), a frame is drawn
// only where it differs from the last one: the picture ends as drawing all of it would leave it, a frame
// that changes nothing is left out, draws added on top are drawn over the picture alone, and a texture
// freed in between (a new one may take its address) makes the frame whole again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "ball_scene.h"
#include "engine/backend/sdl/sdl_texture.h"
#include "engine/core/ref.h"
#include "engine/nodes/texture_cache.h"
#include "render_fixture.h"
#include "tests/support/param_name.h"

using namespace eng;
using namespace sdltest;

namespace {

class RedrawChanges : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    open(120, 100, {120, 100});
    balls_ = makeBallScene([this](const std::string& n, int w, int h, auto c) { png(n, w, h, c); },
                           [this](const std::string& n, Vec2 at) { return sprite(n, at); });
    tube_ = balls_.tube;
    low_ = balls_.low;
    high_ = balls_.high;
    renderer().setRedrawOnlyChanges(true);
    draw();  // the first frame is whole: nothing was shown before it
  }
  SdlRenderer& renderer() { return g_->sdlRenderer(); }
  std::vector<Uint8> picture() {
    SDL_Surface* s = g_->surface();
    const auto* p = static_cast<const Uint8*>(s->pixels);
    return {p, p + static_cast<std::ptrdiff_t>(s->pitch) * s->h};
  }
  // Draws the next frame with redrawing only changes, then the same frame whole: the two pictures.
  std::pair<std::vector<Uint8>, std::vector<Uint8>> changedThenWhole() {
    renderer().resetCounters();
    draw();
    std::vector<Uint8> changed = picture();
    part_ = renderer().counters();
    renderer().setRedrawOnlyChanges(false);
    draw();
    return {changed, picture()};
  }

  BallScene balls_;
  Sprite* tube_ = nullptr;
  Sprite* low_ = nullptr;
  Sprite* high_ = nullptr;
  SdlRenderer::Counters part_;
};

class RedrawOneChange : public RedrawChanges, public ::testing::WithParamInterface<BallChange> {};

TEST_P(RedrawOneChange, DrawnOnlyWhereItChangedTheFrameIsWhatDrawingAllOfItGives) {
  GetParam().apply(balls_);
  const auto [changed, whole] = changedThenWhole();
  EXPECT_EQ(part_.partFrames, 1u);
  EXPECT_EQ(part_.wholeFrames, 0u);
  EXPECT_LT(part_.pixels, 120u * 100u) << "drew all of the screen";
  ASSERT_EQ(changed.size(), whole.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < changed.size(); ++i) differ += changed[i] != whole[i];
  EXPECT_EQ(differ, 0u) << "bytes that differ from a whole redraw";
}

INSTANTIATE_TEST_SUITE_P(Changes, RedrawOneChange, ::testing::ValuesIn(kBallChanges), testsupport::ParamName());

TEST_F(RedrawChanges, AFrameThatChangesNothingIsNotDrawn) {
  const std::vector<Uint8> before = picture();
  renderer().resetCounters();
  draw();
  EXPECT_FALSE(renderer().lastFrameDrawn());
  EXPECT_EQ(renderer().counters().unchangedFrames, 1u);
  EXPECT_EQ(renderer().counters().pixels, 0u);
  EXPECT_EQ(picture(), before);
  // A change after it is drawn again, against the frame last drawn.
  high_->setPosition({50, 50});
  draw();
  EXPECT_TRUE(renderer().lastFrameDrawn());
  EXPECT_EQ(renderer().counters().partFrames, 1u);
}

// A texture freed since the last frame may have left its address to a new one, so a draw of the last
// frame's can no longer be told from a draw of the new texture: the frame is drawn whole. A texture made
// while none was freed is a new address, and the frame is drawn in part.
struct NewTexture {
  const char* name;
  bool freeOne;
  bool whole;
};

class RedrawAfterNewTexture : public RedrawChanges, public ::testing::WithParamInterface<NewTexture> {};

const NewTexture kNewTextures[] = {
    {"made, none freed", false, false},
    {"made after one was freed", true, true},
};

TEST_P(RedrawAfterNewTexture, TheFrameIsWholeOnlyWhenATextureWasFreed) {
  if (GetParam().freeOne) {
    tube_->removeFromParent();
    draw();
    AutoreleasePool::drain();  // the frame is over: the tube's sprite goes
    const std::uint64_t gone = SdlTexture::goneSoFar();
    TextureCache::getInstance().clear();
    g_->clearCaches();
    ASSERT_GT(SdlTexture::goneSoFar(), gone) << "the tube's texture was not freed";
  }
  solid("new.png", 10, 10, kGreen);
  sprite("new.png", {100, 20});
  const auto [changed, whole] = changedThenWhole();
  EXPECT_EQ(part_.wholeFrames, GetParam().whole ? 1u : 0u);
  EXPECT_EQ(part_.partFrames, GetParam().whole ? 0u : 1u);
  EXPECT_EQ(changed, whole);
}

INSTANTIATE_TEST_SUITE_P(Textures, RedrawAfterNewTexture, ::testing::ValuesIn(kNewTextures), testsupport::ParamName());

// A popup coming up adds draws after all of the last frame's: they are drawn over the picture as it is,
// and nothing beneath them is drawn again.
TEST_F(RedrawChanges, DrawsAddedOnTopAreDrawnOverThePictureAlone) {
  solid("cover.png", 120, 100, {0, 0, 0, 200});
  Sprite* cover = sprite("cover.png", {60, 50});
  cover->setLocalZOrder(10);
  solid("card.png", 40, 30, kWhite);
  sprite("card.png", {60, 50})->setLocalZOrder(11);
  const auto [changed, whole] = changedThenWhole();
  EXPECT_EQ(part_.partFrames, 1u);
  EXPECT_EQ(part_.pixels, 120u * 100u + 40u * 30u) << "drew more than the cover and the card";
  EXPECT_EQ(changed, whole);
}

TEST_F(RedrawChanges, ACaptureIsDrawnWholeAndLeavesTheWindowsPictureAlone) {
  high_->setPosition({30, 60});
  draw();
  const std::vector<Uint8> shown = picture();
  // The capture draws into a target of its own; the next frame of the window is still the same picture.
  ASSERT_TRUE(g_->captureScene(tmp_.file("shot.png")));
  renderer().resetCounters();
  draw();
  EXPECT_EQ(picture(), shown);
  EXPECT_EQ(renderer().counters().wholeFrames + renderer().counters().partFrames, 0u) << "the capture counted as shown";
}

}  // namespace
