// The picture count moves on with every change that shows, and stands still while nothing does: a
// renderer that keeps its picture skips a frame whose count stands where the last one's stood, so a
// change that shows without moving it would leave the old picture up. Each node's subtree stamp moves
// with every such change in the node or below it, and only there: a subtree whose stamp stands still
// has its last frame's draws put down again, unasked.
#include "engine/core/picture_changes.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/layer_color.h"
#include "engine/core/transition.h"
#include "engine/nodes/button.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/menu_item.h"
#include "engine/nodes/sprite.h"
#include "nodes_fixture.h"
#include "tests/support/param_name.h"

namespace nodes_test {
namespace {

// A sprite, a label, a button centred at (500, 500) and a menu item centred at (200, 300), 100 × 50 each.
class PictureChanges : public NodesTest {
 public:
  using NodesTest::frames;
  using NodesTest::scene;
  using NodesTest::touch;

 protected:
  void SetUp() override {
    NodesTest::SetUp();
    // The images are all 100 × 50, so a change of image alters the picture without altering a
    // size.
    for (const char* name : {"a.png", "b.png", "on.png"}) gfx.images[name] = {100, 50, false};
    sprite = eng::Sprite::create("a.png");
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    label = eng::Label::createWithTTF("1", "font.ttf", 20);
    scene->addChild(label);
    button = eng::Button::create("a.png", "on.png");
    button->setPosition(500, 500);
    scene->addChild(button);
    item = eng::MenuItemImage::create("a.png", "on.png", [](eng::Ref*) {});
    item->setPosition(200, 300);
    // With the menu at the origin, the item's position in the menu is also its place in the scene,
    // which is where the touches at (200, 300) aim.
    menu = eng::Menu::create({item});
    menu->setPosition(0, 0);
    scene->addChild(menu);
    // Puts the changes made by building the scene behind, so that the tests start from a picture
    // that stands still.
    frames(2);
  }

 public:
  // The nodes are public because the functions in the tables below are not members. The pointers
  // own nothing: the nodes live as long as the tree holds them.
  eng::Sprite* sprite = nullptr;
  eng::Label* label = nullptr;
  eng::Button* button = nullptr;
  eng::MenuItemImage* item = nullptr;
  eng::Menu* menu = nullptr;
  // Null until the stamp test makes it; the rows that use it can run only there.
  eng::Sprite* child = nullptr;  // the sprite's, for the subtree stamps
};

struct Change {
  const char* name;
  // A plain function pointer, so a row's lambda can capture nothing and reaches the nodes through
  // the fixture it is given.
  void (*apply)(PictureChanges& t);
};

class EachChange : public PictureChanges, public ::testing::WithParamInterface<Change> {};

// Each row has to differ from what SetUp left: the sprite goes from x = 100 to 101 and the label
// from "1" to "2". A row that sets the value already there would rightly leave the count alone and
// fail.
const Change kChanges[] = {
    {"moved", [](PictureChanges& t) { t.sprite->setPosition(101, 100); }},
    {"scaled", [](PictureChanges& t) { t.sprite->setScale(1.1f); }},
    {"turned", [](PictureChanges& t) { t.sprite->setRotation(10); }},
    {"hidden", [](PictureChanges& t) { t.sprite->setVisible(false); }},
    {"faded", [](PictureChanges& t) { t.sprite->setOpacity(128); }},
    {"tinted",
     [](PictureChanges& t) {
       t.sprite->setColor({255, 0, 0});
     }},
    {"raised in its parent", [](PictureChanges& t) { t.sprite->setLocalZOrder(3); }},
    {"raised over the frame", [](PictureChanges& t) { t.sprite->setGlobalZOrder(2); }},
    {"a new image", [](PictureChanges& t) { t.sprite->setTexture("b.png"); }},
    {"new text", [](PictureChanges& t) { t.label->setString("2"); }},
    {"a child added",
     [](PictureChanges& t) {
       t.scene->addChild(eng::LayerColor::create({1, 2, 3, 255}));
     }},
    {"a child removed", [](PictureChanges& t) { t.sprite->removeFromParent(); }},
    {"a button pressed",
     [](PictureChanges&) {
       // touch() queues the touch and runs the frame that delivers it, so the button has been
       // pressed by the time the count is read again.
       PictureChanges::touch(Phase::Began, {500, 500});
     }},
    {"a button disabled", [](PictureChanges& t) { t.button->setEnabled(false); }},
    {"a menu item pressed",
     [](PictureChanges&) {
       PictureChanges::touch(Phase::Began, {200, 300});
     }},
    {"a scene change",
     [](PictureChanges&) {
       eng::Director::getInstance()->replaceScene(eng::Scene::create());
       // The change of scene is only asked for above; a frame gives the director the chance to
       // carry it out.
       PictureChanges::frames();
     }},
    {"a fade between scenes runs",
     [](PictureChanges&) {
       // The fade lasts 0.5 s, or 30 frames, so the one frame run after it falls well inside.
       eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5, eng::Scene::create()));
       PictureChanges::frames();
     }},
    {"an overlay set",
     [](PictureChanges&) { eng::Director::getInstance()->setOverlayDrawer(5, [](eng::Renderer&) {}); }},
};

TEST_P(EachChange, MovesTheCountOn) {
  // The count is not tied to one scene or test, so only the difference from here means anything.
  const std::uint64_t before = eng::pictureChanges();
  GetParam().apply(*this);
  // Any rise will do: one change may touch several nodes or properties and move the count by more
  // than one.
  EXPECT_GT(eng::pictureChanges(), before);
}

INSTANTIATE_TEST_SUITE_P(Changes, EachChange, ::testing::ValuesIn(kChanges), testsupport::ParamName());

// A change to one node, and the node it is made to.
struct ShownChange {
  const char* name;
  // A function rather than a node, because the table is built before any fixture exists and the
  // child is made only in the test's body.
  eng::Node* (*node)(PictureChanges& t);
  void (*apply)(PictureChanges& t);
};

class EachShownChange : public PictureChanges, public ::testing::WithParamInterface<ShownChange> {};

eng::Node* theSprite(PictureChanges& t) { return t.sprite; }
eng::Node* itsChild(PictureChanges& t) { return t.child; }

// The node named is the lowest one whose stamp has to move. Adding or removing a child changes
// what is below the sprite, so those rows name the sprite, while moving or fading the child names
// the child itself.
const ShownChange kShownChanges[] = {
    {"moved", theSprite, [](PictureChanges& t) { t.sprite->setPosition(101, 100); }},
    {"scaled", theSprite, [](PictureChanges& t) { t.sprite->setScale(1.1f); }},
    {"turned", theSprite, [](PictureChanges& t) { t.sprite->setRotation(10); }},
    {"hidden", theSprite, [](PictureChanges& t) { t.sprite->setVisible(false); }},
    {"faded", theSprite, [](PictureChanges& t) { t.sprite->setOpacity(128); }},
    {"tinted", theSprite,
     [](PictureChanges& t) {
       t.sprite->setColor({255, 0, 0});
     }},
    {"raised in its parent", theSprite, [](PictureChanges& t) { t.sprite->setLocalZOrder(3); }},
    {"raised over the frame", theSprite, [](PictureChanges& t) { t.sprite->setGlobalZOrder(2); }},
    {"a new image", theSprite, [](PictureChanges& t) { t.sprite->setTexture("b.png"); }},
    {"a child moved", itsChild, [](PictureChanges& t) { t.child->setPosition(5, 5); }},
    {"a child faded", itsChild, [](PictureChanges& t) { t.child->setOpacity(10); }},
    {"a child added", theSprite, [](PictureChanges& t) { t.sprite->addChild(eng::Sprite::create("a.png")); }},
    {"a child removed", theSprite, [](PictureChanges& t) { t.child->removeFromParent(); }},
    {"new text", [](PictureChanges& t) -> eng::Node* { return t.label; },
     [](PictureChanges& t) { t.label->setString("2"); }},
    {"a button pressed", [](PictureChanges& t) -> eng::Node* { return t.button; },
     [](PictureChanges&) {
       PictureChanges::touch(Phase::Began, {500, 500});
     }},
    {"a button disabled", [](PictureChanges& t) -> eng::Node* { return t.button; },
     [](PictureChanges& t) { t.button->setEnabled(false); }},
    {"a menu item pressed", [](PictureChanges& t) -> eng::Node* { return t.item; },
     [](PictureChanges&) {
       PictureChanges::touch(Phase::Began, {200, 300});
     }},
};

TEST_P(EachShownChange, MovesTheStampOfTheNodeAndOfEachNodeAboveItAndOfNoOther) {
  child = eng::Sprite::create("b.png");
  sprite->addChild(child);
  // Settles the addition of the child, which moves stamps too, before they are read.
  frames();
  eng::Node* changed = GetParam().node(*this);
  std::vector<eng::Node*> above;
  // Collects the changed node and everything over it up to the root. For the child that is the
  // child, the sprite and the scene.
  for (eng::Node* n = changed; n; n = n->getParent()) above.push_back(n);
  // The scene is left out because it is above all of these and so moves with every row.
  const std::vector<eng::Node*> others = {label, button, menu, item, child};
  std::map<eng::Node*, std::uint64_t> before;
  for (eng::Node* n : above) before[n] = n->subtreeChanged();
  for (eng::Node* n : others) before[n] = n->subtreeChanged();
  GetParam().apply(*this);
  for (eng::Node* n : above) EXPECT_GT(n->subtreeChanged(), before[n]) << n->className() << " " << n->getName();
  for (eng::Node* n : others) {
    // A node on the changed path may be listed here as well and is meant to move. When the item is
    // pressed, item and menu are skipped, and label, button and child must stand still.
    if (std::find(above.begin(), above.end(), n) != above.end()) continue;
    EXPECT_EQ(n->subtreeChanged(), before[n]) << n->className() << " moved without a change of its own";
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, EachShownChange, ::testing::ValuesIn(kShownChanges), testsupport::ParamName());

TEST_F(PictureChanges, NodesMadeWhereOthersWereFreedAreNeverTakenForThem) {
  // A stamp of its own from the start: what was kept about a freed node cannot match one made later.
  std::vector<std::uint64_t> seen;
  for (int i = 0; i < 3; ++i) {
    // Made with new and released at once, so the next node may well get the same address. Only the
    // stamp can then tell the two apart.
    auto* n = new eng::Node();
    seen.push_back(n->subtreeChanged());
    n->release();
  }
  // Strictly rising, even though nothing was done to the nodes: being made is enough for a new
  // stamp.
  EXPECT_LT(seen[0], seen[1]);
  EXPECT_LT(seen[1], seen[2]);
}

TEST_F(PictureChanges, AnOverlaysChangeMovesBothCountsAndANodesOnlyThePictures) {
  const std::uint64_t pictures = eng::pictureChanges(), overlays = eng::overlayChanges();
  // A node's change belongs to the picture alone. Were the overlay count to move too, overlays
  // would count as changed with every moving sprite.
  sprite->setPosition(120, 100);
  EXPECT_GT(eng::pictureChanges(), pictures);
  EXPECT_EQ(eng::overlayChanges(), overlays);
  eng::overlayChanged();
  EXPECT_GT(eng::overlayChanges(), overlays);
  const std::uint64_t afterOverlay = eng::overlayChanges();
  // Setting a drawer has to count by itself, without a call to overlayChanged().
  eng::Director::getInstance()->setOverlayDrawer(7, [](eng::Renderer&) {});
  EXPECT_GT(eng::overlayChanges(), afterOverlay);
  // Takes the drawer out of its place again, so the director does not keep it.
  eng::Director::getInstance()->setOverlayDrawer(7, nullptr);
}

TEST_F(PictureChanges, AStillSceneLeavesTheCountWhereItStands) {
  const std::uint64_t before = eng::pictureChanges();
  frames(30);
  // Clear of everything that takes touches: the button covers 450 to 550 by 475 to 525, the item
  // 150 to 250 by 275 to 325.
  touch(Phase::Began, {700, 900});  // on nothing
  touch(Phase::Ended, {700, 900});
  label->setString("1");  // the text it has
  // Exactly equal: a single stray change in the 32 frames would make a renderer draw a picture it
  // already has.
  EXPECT_EQ(eng::pictureChanges(), before);
}

TEST_F(PictureChanges, EveryStepOfAFadeBetweenScenesMovesIt) {
  eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5, eng::Scene::create()));
  // Gets the transition going, so the loop measures the fade's own steps. The 11 frames take about
  // 0.18 s of its 0.5 s.
  frames();
  for (int i = 0; i < 10; ++i) {
    // Read anew for each step; a single reading before the loop would let one moving step hide
    // nine still ones.
    const std::uint64_t before = eng::pictureChanges();
    frames();
    EXPECT_GT(eng::pictureChanges(), before) << "step " << i;
  }
}

}  // namespace
}  // namespace nodes_test
