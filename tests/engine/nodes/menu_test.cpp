/*
 * Tests how a menu claims touches and activates its items. The fixture puts one item in a menu on
 * a screen layer, above a layer that claims whatever falls through. Tests send touch sequences and
 * then compare two counters, activations of the item and touches begun on the layer below, so a
 * touch is seen to be either swallowed or passed on. Some also check which image was drawn, or
 * change the tree from inside an item's callback.
 */
#include "engine/nodes/menu.h"

#include "engine/nodes/menu_item.h"
#include "nodes_fixture.h"

namespace nodes_test {
namespace {

using eng::Vec2;

// A menu at the window origin (window coordinates) holding one 100 × 50 item centred at (200, 300), over
// a layer that claims whatever reaches it.
class MenuTest : public NodesTest {
 protected:
  void SetUp() override {
    NodesTest::SetUp();
    // Reset here and not just at its declaration, because a test may run SetUp several times on
    // the same fixture object.
    activations = 0;
    gfx.images["play.png"] = {100, 50, false};
    gfx.images["play_on.png"] = {100, 50, false};
    // Added before the screen, so it lies beneath the menu and gets only what the menu declines.
    addCatchAllLayer();
    screen = eng::Layer::create();
    scene->addChild(screen);
    item = eng::MenuItemImage::create("play.png", "play_on.png", [this](eng::Ref*) { ++activations; });
    item->setPosition(200, 300);
    menu = eng::Menu::create({item});
    menu->setPosition(0, 0);
    screen->addChild(menu);
  }

  eng::Layer* screen = nullptr;
  eng::Menu* menu = nullptr;
  eng::MenuItemImage* item = nullptr;
  int activations = 0;
};

TEST_F(MenuTest, SwallowsTouchesOnItsItemsAndPassesTheRestOn) {
  struct Case {
    Vec2 at;
    bool onItem;
  };
  // The item covers x 150 to 250 and y 275 to 325, so (250, 325) is the last point that hits and x
  // = 251 already misses.
  const Case cases[] = {
      {{200, 300}, true},   // centre
      {{250, 325}, true},   // corner: the box is inclusive
      {{251, 300}, false},  // just right of it
      {{400, 600}, false},  // nowhere near
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "touch at " << c.at.x << "," << c.at.y);
    catchAllBegan = 0;
    activations = 0;
    tap(c.at);
    EXPECT_EQ(catchAllBegan, c.onItem ? 0 : 1);
    EXPECT_EQ(activations, c.onItem ? 1 : 0);
  }
}

TEST_F(MenuTest, ActivatesOnceOnlyWhenReleasedOverTheItem) {
  struct Case {
    const char* name;
    std::vector<std::pair<Phase, Vec2>> path;
    int activations;
  };
  const Vec2 on{200, 300}, off{500, 700};
  // The touch belongs to whatever claimed its start: one that begins on the item may leave and
  // return and still activate it, while one that begins beside it never does, even if released on
  // it.
  const Case cases[] = {
      {"tap", {{Phase::Began, on}, {Phase::Ended, on}}, 1},
      {"slide off and release", {{Phase::Began, on}, {Phase::Moved, off}, {Phase::Ended, off}}, 0},
      {"release elsewhere", {{Phase::Began, on}, {Phase::Ended, off}}, 0},
      {"slide off and back",
       {{Phase::Began, on}, {Phase::Moved, off}, {Phase::Moved, {210, 310}}, {Phase::Ended, {210, 310}}},
       1},
      {"start beside, slide on", {{Phase::Began, off}, {Phase::Moved, on}, {Phase::Ended, on}}, 0},
      {"cancelled", {{Phase::Began, on}, {Phase::Cancelled, on}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    activations = 0;
    for (const auto& [phase, at] : c.path) touch(phase, at);
    EXPECT_EQ(activations, c.activations);
    // Checked after every path, cancelled ones included, since a selection left behind would show
    // the pressed image with no finger down.
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(menu->selectedItem(), nullptr);
  }
}

TEST_F(MenuTest, ShowsTheSelectedImageOnlyWhileTheFingerIsOnTheItem) {
  touch(Phase::Began, {200, 300});
  EXPECT_EQ(gfx.recorder.drawsOf("play_on.png").size(), 1u);
  EXPECT_TRUE(gfx.recorder.drawsOf("play.png").empty());
  touch(Phase::Moved, {500, 700});
  EXPECT_EQ(gfx.recorder.drawsOf("play.png").size(), 1u);
  touch(Phase::Moved, {200, 300});
  // Still 1 although this image was also drawn at the first touch, so the count covers the latest
  // drawing and not a running total.
  EXPECT_EQ(gfx.recorder.drawsOf("play_on.png").size(), 1u);
  touch(Phase::Ended, {200, 300});
  EXPECT_EQ(gfx.recorder.drawsOf("play.png").size(), 1u);
  EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, HiddenShrunkOrDisabledItemsAreNeverHit) {
  struct Case {
    const char* name;
    std::function<void()> hide;
  };
  const Case cases[] = {
      {"scale 0", [&] { item->setScale(0); }},
      {"scale 0 in y only", [&] { item->setScaleY(0); }},
      {"item invisible", [&] { item->setVisible(false); }},
      {"item disabled", [&] { item->setEnabled(false); }},
      {"menu invisible", [&] { menu->setVisible(false); }},
      {"menu disabled", [&] { menu->setEnabled(false); }},
      {"screen invisible", [&] { screen->setVisible(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case hides something for good, so the scene is rebuilt before the next. The hide
    // lambdas reach item, menu and screen through the fixture when called, and so act on the
    // rebuilt nodes.
    TearDown();
    SetUp();
    c.hide();
    tap({200, 300});
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(catchAllBegan, 1) << "the touch should fall through to the layer below";
  }
}

TEST_F(MenuTest, TopMostItemWinsWhereItemsOverlap) {
  int second = 0;
  auto* other = eng::MenuItemImage::create("play.png", "", [&](eng::Ref*) { ++second; });
  other->setPosition(220, 300);  // overlaps the first item on x 170..250
  menu->addChild(other);
  // The first item spans x 150 to 250 and the second 170 to 270, so 230 lies in both.
  tap({230, 300});
  EXPECT_EQ(second, 1) << "added later, so drawn over the first";
  EXPECT_EQ(activations, 0);
  // Both items had local order 0, where the later one wins; 1 lifts the first above it for hits as
  // well.
  item->setLocalZOrder(1);
  tap({230, 300});
  EXPECT_EQ(activations, 1) << "raised above the other";
  EXPECT_EQ(second, 1);
}

TEST_F(MenuTest, ItemWhoseCallbackRemovesTheWholeScreenIsSafe) {
  int calls = 0;
  item->setCallback([&](eng::Ref* sender) {
    ++calls;
    // This detaches the menu while it is still handling the touch that led here, so menu and item
    // must both outlive the callback.
    screen->removeFromParent();
    // Still ours to touch until the frame ends.
    EXPECT_EQ(sender, item);
    EXPECT_FALSE(item->isRunning());
    item->setVisible(false);
  });
  tap({200, 300});
  frames(2);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(scene->getChildren().size() == 1) << "only the catch-all layer is left";
  tap({200, 300});
  // The first tap was swallowed by the item; only the second, with the screen gone, reaches the
  // layer.
  EXPECT_EQ(catchAllBegan, 1);
}

TEST_F(MenuTest, ItemWhoseCallbackReplacesTheSceneIsSafe) {
  item->setCallback([&](eng::Ref*) {
    screen->removeFromParent();
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
  });
  tap({200, 300});
  frames(2);
  // The old scene's pointer is only compared here, not followed, as the scene may already have
  // been freed.
  EXPECT_NE(eng::Director::getInstance()->getRunningScene(), scene);
}

TEST_F(MenuTest, ReplacingTheNormalImageResizesTheItem) {
  gfx.images["wide.png"] = {300, 40, false};
  item->setNormalImage("wide.png");
  EXPECT_EQ(item->getContentSize(), (eng::Size{300, 40}));
  // At 300 wide the item reaches from x 50 to 350, where the old image ended at 250, so a hit at
  // 340 proves the touch area grew too.
  tap({340, 300});  // inside the wider image only
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(gfx.recorder.drawsOf("wide.png").size(), 1u);
}

TEST_F(MenuTest, DefaultMenuSitsWithItsCornerAtTheWindowCentre) {
  auto* centred = eng::Menu::create({});
  EXPECT_EQ(centred->getPosition(), (Vec2{kWinW / 2, kWinH / 2}));
  int hits = 0;
  auto* at0 = eng::MenuItemImage::create("play.png", "", [&](eng::Ref*) { ++hits; });
  centred->addChild(at0);  // item at (0, 0) of the menu: the window centre
  scene->addChild(centred);
  // 40 right and 20 down stays within the item's half size of 50 by 25.
  tap({kWinW / 2 + 40, kWinH / 2 - 20});
  EXPECT_EQ(hits, 1);
}

}  // namespace
}  // namespace nodes_test
