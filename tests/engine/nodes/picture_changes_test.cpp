// The picture count moves on with every change that shows, and stands still while nothing does: a
// renderer that keeps its picture skips a frame whose count stands where the last one's stood, so a
// change that shows without moving it would leave the old picture up.
#include "engine/core/picture_changes.h"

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
    menu = eng::Menu::create({item});
    menu->setPosition(0, 0);
    scene->addChild(menu);
    frames(2);
  }

 public:
  eng::Sprite* sprite = nullptr;
  eng::Label* label = nullptr;
  eng::Button* button = nullptr;
  eng::MenuItemImage* item = nullptr;
  eng::Menu* menu = nullptr;
};

struct Change {
  const char* name;
  void (*apply)(PictureChanges& t);
};

class EachChange : public PictureChanges, public ::testing::WithParamInterface<Change> {};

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
       PictureChanges::frames();
     }},
    {"a fade between scenes runs",
     [](PictureChanges&) {
       eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5, eng::Scene::create()));
       PictureChanges::frames();
     }},
    {"an overlay set",
     [](PictureChanges&) { eng::Director::getInstance()->setOverlayDrawer(5, [](eng::Renderer&) {}); }},
};

TEST_P(EachChange, MovesTheCountOn) {
  const std::uint64_t before = eng::pictureChanges();
  GetParam().apply(*this);
  EXPECT_GT(eng::pictureChanges(), before);
}

INSTANTIATE_TEST_SUITE_P(Changes, EachChange, ::testing::ValuesIn(kChanges), testsupport::ParamName());

TEST_F(PictureChanges, AStillSceneLeavesTheCountWhereItStands) {
  const std::uint64_t before = eng::pictureChanges();
  frames(30);
  touch(Phase::Began, {700, 900});  // on nothing
  touch(Phase::Ended, {700, 900});
  label->setString("1");  // the text it has
  EXPECT_EQ(eng::pictureChanges(), before);
}

TEST_F(PictureChanges, EveryStepOfAFadeBetweenScenesMovesIt) {
  eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5, eng::Scene::create()));
  frames();
  for (int i = 0; i < 10; ++i) {
    const std::uint64_t before = eng::pictureChanges();
    frames();
    EXPECT_GT(eng::pictureChanges(), before) << "step " << i;
  }
}

}  // namespace
}  // namespace nodes_test
