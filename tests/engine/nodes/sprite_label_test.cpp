/*
 * Checks how sprites and labels turn images and text into sizes and draw calls, and how often they
 * ask the graphics device for them. The fake device makes the sizes predictable: images have the
 * size entered in its table, and text is 0.6 × its point size wide per character. Tests set up a
 * node, read its size, run a frame and then look at what the recorder was asked to draw. The load
 * and render counters show whether a texture was kept or made again.
 */
#include "engine/nodes/button.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu_item.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/texture_cache.h"
#include "nodes_fixture.h"

namespace nodes_test {
namespace {

using eng::BlendMode;
using eng::Size;
using eng::Vec2;

TEST_F(NodesTest, SpriteIsItsImageSizeAboutItsCentre) {
  gfx.images["ball.png"] = {64, 32, false};
  gfx.images["tube.png"] = {80, 400, true};
  auto* s = eng::Sprite::create("ball.png");
  EXPECT_EQ(s->getContentSize(), (Size{64, 32}));
  s->setPosition(100, 100);
  // Placed by its centre: 100 - 64 / 2 = 68 and 100 - 32 / 2 = 84.
  EXPECT_EQ(s->getBoundingBox(), (eng::Rect{68, 84, 64, 32}));
  s->setTexture("tube.png");
  EXPECT_EQ(s->getContentSize(), (Size{80, 400}));
  EXPECT_EQ(s->texture()->source, "tube.png");
  // The fake device answers an unknown name with a 0 × 0 texture, and the sprite takes over that
  // size too instead of keeping the tube's.
  s->setTexture("missing.png");
  EXPECT_EQ(s->getContentSize(), (Size{0, 0}));
  scene->addChild(s);
  frames();
  EXPECT_TRUE(gfx.recorder.draws.empty()) << "an empty image draws nothing";
}

TEST_F(NodesTest, SpriteBlendsOnlyWhenItMustAndTintsWithItsColour) {
  gfx.images["solid.png"] = {10, 10, true};
  gfx.images["soft.png"] = {10, 10, false};
  struct Case {
    const char* image;
    std::uint8_t own, parent;
    BlendMode blend;
    std::uint8_t alpha;
  };
  // Blending is left out only if the image is opaque and the opacities multiplied together are
  // full: 128 × 255 / 255 gives 128, whichever of the two nodes is faded.
  const Case cases[] = {
      {"solid.png", 255, 255, BlendMode::None, 255},
      {"solid.png", 128, 255, BlendMode::Alpha, 128},
      {"solid.png", 255, 128, BlendMode::Alpha, 128},  // a fading parent makes the child see-through too
      {"soft.png", 255, 255, BlendMode::Alpha, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.image << " " << int(c.own) << "/" << int(c.parent));
    // Drops the previous case's sprite, so that exactly one draw is left to look at.
    scene->removeAllChildren();
    auto* holder = eng::Node::create();
    holder->setOpacity(c.parent);
    auto* s = eng::Sprite::create(c.image);
    s->setOpacity(c.own);
    s->setColor({255, 0, 10});
    holder->addChild(s);
    scene->addChild(holder);
    frames();
    ASSERT_EQ(gfx.recorder.draws.size(), 1u);
    const DrawCall& d = gfx.recorder.draws[0];
    EXPECT_EQ(d.blend, c.blend);
    // Red, green and blue arrive as they were set even at alpha 128: the colour is not multiplied
    // by the opacity.
    EXPECT_EQ(d.color, (eng::Color4B{255, 0, 10, c.alpha}));
    EXPECT_EQ(d.size, (Size{10, 10}));
  }
}

TEST_F(NodesTest, ImagesLoadOncePerNameAndAgainForANewDevice) {
  gfx.images["level.png"] = {90, 90, false};
  for (int i = 0; i < 335; ++i) {
    scene->addChild(eng::Button::create("level.png", "level.png"));
    scene->addChild(eng::Sprite::create("level.png"));
  }
  scene->addChild(eng::MenuItemImage::create("level.png", "missing.png"));
  scene->addChild(eng::MenuItemImage::create("level.png", "missing.png"));
  // The missing file counts once although two items name it: a failed load is remembered like a
  // good one.
  EXPECT_EQ(gfx.loads, 2) << "one load of the image and one of the missing file";

  FakeGraphics other;
  other.images["level.png"] = {45, 45, false};
  // The name is in the cache from the first device. The size of 45 instead of 90 shows that a
  // texture is not carried over to another device.
  eng::Director::getInstance()->setGraphics(&other);
  EXPECT_EQ(eng::Sprite::create("level.png")->getContentSize(), (Size{45, 45}));
  EXPECT_EQ(other.loads, 1);

  eng::Director::getInstance()->setGraphics(nullptr);
  // Without a device there is still a texture object, only an empty one, so callers can ask it for
  // its size.
  EXPECT_TRUE(eng::Sprite::create("level.png")->texture()->empty());
  // The second device is a local of this test, so the director ends on the fixture's own.
  eng::Director::getInstance()->setGraphics(&gfx);
}

TEST_F(NodesTest, LabelRendersAgainOnlyWhenItsTextOrStyleChanges) {
  auto* l = eng::Label::createWithTTF("Level 1", "font.ttf", 20);
  scene->addChild(l);
  EXPECT_EQ(l->renderCount(), 1u);
  EXPECT_EQ(l->getContentSize(), (Size{84, 20}));  // 7 characters × 12 by 20

  struct Step {
    const char* name;
    std::function<void()> change;
    std::size_t renders;  // total after the change
  };
  // The totals build on each other, so the order counts: "bold again" is a repeat only because
  // "bold" came before it. A new row shifts the totals after it.
  const Step steps[] = {
      {"same text", [&] { l->setString("Level 1"); }, 1},
      {"colour",
       [&] {
         l->setColor({255, 0, 0});
       },
       1},
      {"new text", [&] { l->setString("Level 12"); }, 2},
      {"bold", [&] { l->enableBold(); }, 3},
      {"bold again", [&] { l->enableBold(); }, 3},
      {"box", [&] { l->setDimensions(300, 100); }, 4},
      {"same box", [&] { l->setDimensions(300, 100); }, 4},
      {"alignment", [&] { l->setAlignment(eng::Label::HAlign::Center, eng::Label::VAlign::Center); }, 5},
      {"font size", [&] { l->setFontSize(24); }, 6},
      {"font", [&] { l->setFontName("other.ttf"); }, 7},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    // Frames are run before counting, so a render put off until drawing is counted too.
    frames(2);
    EXPECT_EQ(l->renderCount(), s.renders);
  }
  // The device's own count agrees with the label's, so no render goes unreported.
  EXPECT_EQ(gfx.textRenders, 7);
  ASSERT_EQ(gfx.recorder.draws.size(), 1u);
  EXPECT_EQ(gfx.recorder.draws[0].color, (eng::Color4B{255, 0, 0, 255})) << "colour is a draw-time tint";
}

TEST_F(NodesTest, LabelWithABoxIsTheBoxAndPlacesItsTextByTheAlignment) {
  using H = eng::Label::HAlign;
  using V = eng::Label::VAlign;
  struct Case {
    H h;
    V v;
    Vec2 textCorner;  // lower-left corner of the text image inside the box
  };
  // "abc" at 20 points: 36 × 20 in a 300 × 100 box.
  const Case cases[] = {
      {H::Left, V::Top, {0, 80}},
      {H::Center, V::Center, {132, 40}},
      {H::Right, V::Bottom, {264, 0}},
  };
  for (const Case& c : cases) {
    scene->removeAllChildren();
    auto* l = eng::Label::createWithTTF("abc", "font.ttf", 20, {300, 100}, c.h, c.v);
    EXPECT_EQ(l->getContentSize(), (Size{300, 100}));
    // Puts the box's lower-left corner at the scene's origin, so the drawn corner can be read as a
    // place inside the box.
    l->setAnchorPoint({0, 0});
    scene->addChild(l);
    frames();
    ASSERT_EQ(gfx.recorder.draws.size(), 1u);
    EXPECT_EQ(gfx.recorder.draws[0].toWorld.apply({0, 0}), c.textCorner);
    // The text image keeps its own size; the box places it but does not stretch it.
    EXPECT_EQ(gfx.recorder.draws[0].size, (Size{36, 20}));
  }
}

}  // namespace
}  // namespace nodes_test
