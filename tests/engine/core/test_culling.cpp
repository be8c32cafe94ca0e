// The director leaves out what cannot show before it computes any draw: nodes off the screen, nodes
// outside an enclosing clip, whole subtrees when every node in them is out; a long list keeps its rows'
// bounds while nothing below it changes, and sees every change that moves, shows or adds a row.
#include <vector>

#include "core_fixture.h"
#include "engine/backend/null/null_graphics.h"
#include "engine/core/renderer.h"

using namespace eng;

namespace {

// Counts its draws; draws inside its content rectangle (the default bounds).
class Box : public Node {
 public:
  void draw(Renderer& r, const Affine& m, std::uint8_t) override {
    ++draws;
    r.fillRect(m, getContentSize(), {255, 255, 255, 255});
  }
  int draws = 0;
};

// Clips its children to its content rectangle.
class Clip : public Box {
 public:
  [[nodiscard]] bool clipsChildren() const override { return true; }
  [[nodiscard]] Rect clipRect() const override { return {0, 0, getContentSize().width, getContentSize().height}; }
};

class Culling : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    director()->setGraphics(&graphics_);
  }
  void TearDown() override {
    director()->setGraphics(nullptr);
    CoreFixture::TearDown();
  }
  template <class T = Box>
  T* box(Node* parent, Vec2 at, Size size = {50, 50}) {
    auto* b = createAutoreleased<T>();
    b->setContentSize(size);
    b->setPosition(at);
    parent->addChild(b);
    return b;
  }
  // Draws one frame; the draw counts since the last call.
  void draw(const std::vector<Box*>& boxes) {
    for (Box* b : boxes) b->draws = 0;
    director()->drawScene();
  }

  NullGraphics graphics_;
};

TEST_F(Culling, NodesOffTheScreenAreNotDrawnButTheirChildrenOnItAre) {
  Box* on = box(scene, {100, 100});
  Box* off = box(scene, {900, 100});    // right of the 768-wide frame
  Box* below = box(scene, {100, -60});  // under its bottom
  Box* edge = box(scene, {740, 1000});  // half on it
  Box* back = box(off, {-800, 0});      // a child of the off node, placed back on the screen
  Box* hidden = box(below, {0, -100});  // still off
  draw({on, off, below, edge, back, hidden});
  EXPECT_EQ(on->draws, 1);
  EXPECT_EQ(off->draws, 0);
  EXPECT_EQ(below->draws, 0);
  EXPECT_EQ(edge->draws, 1);
  EXPECT_EQ(back->draws, 1);
  EXPECT_EQ(hidden->draws, 0);
}

TEST_F(Culling, AClipLeavesOutWhatLiesOutsideIt) {
  auto* clip = box<Clip>(scene, {100, 100}, {200, 200});
  Box* inside = box(clip, {50, 50});
  Box* across = box(clip, {180, 50});
  Box* outside = box(clip, {250, 50});  // still on the screen, but past the clip
  Box* grandchild = box(outside, {-200, 0});
  draw({clip, inside, across, outside, grandchild});
  EXPECT_EQ(clip->draws, 1);
  EXPECT_EQ(inside->draws, 1);
  EXPECT_EQ(across->draws, 1);
  EXPECT_EQ(outside->draws, 0);
  EXPECT_EQ(grandchild->draws, 1);  // brought back inside the clip by its own position
}

TEST_F(Culling, ANodeWithNoBoundsMayDrawAnywhereAndIsAlwaysDrawn) {
  Box* unbounded = box(scene, {5000, 5000}, {0, 0});
  draw({unbounded});
  EXPECT_EQ(unbounded->draws, 1);
}

TEST_F(Culling, ALongListDrawsTheRowsInViewAndSeesEveryChangeToThem) {
  // A clipped view onto a column of 100 rows, 60 units apart; rows 0..3 are in view.
  auto* view = box<Clip>(scene, {0, 0}, {300, 200});
  Node* content = Node::create();
  content->setContentSize({300, 6000});
  view->addChild(content);
  std::vector<Box*> rows;
  for (int i = 0; i < 100; ++i) rows.push_back(box(content, {0, 60.f * i}));
  auto drawn = [&] {
    std::vector<int> v;
    for (int i = 0; i < 100; ++i)
      if (rows[static_cast<std::size_t>(i)]->draws) v.push_back(i);
    return v;
  };
  draw(rows);
  EXPECT_EQ(drawn(), (std::vector<int>{0, 1, 2, 3}));

  // Scrolling moves the content, not the rows: the rows kept are the same, placed anew.
  content->setPosition(0, -600);
  draw(rows);
  EXPECT_EQ(drawn(), (std::vector<int>{10, 11, 12, 13}));

  struct Change {
    const char* what;
    void (*apply)(std::vector<Box*>& rows);
    std::vector<int> expect;
  };
  const Change changes[] = {
      {"a row moved into view", [](std::vector<Box*>& r) { r[50]->setPosition(0, 660); }, {10, 11, 12, 13, 50}},
      {"a row in view hidden", [](std::vector<Box*>& r) { r[11]->setVisible(false); }, {10, 12, 13, 50}},
      {"a row grown into view", [](std::vector<Box*>& r) { r[9]->setScaleY(3.f); }, {9, 10, 12, 13, 50}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply(rows);
    draw(rows);
    EXPECT_EQ(drawn(), c.expect);
  }

  // A row out of view whose child moves into it: the row stays out, its child is drawn.
  Box* child = box(rows[80], {0, 2000}, {10, 10});
  draw(rows);
  EXPECT_EQ(child->draws, 0);
  child->setPosition(0, -4100);  // row 80 stands at 4800 in the content, at 4200 on the screen
  child->draws = 0;
  draw(rows);
  EXPECT_EQ(child->draws, 1);
  EXPECT_EQ(drawn(), (std::vector<int>{9, 10, 12, 13, 50}));

  // A new row in view is drawn, a removed one no longer.
  Box* added = box(content, {0, 720});
  rows[12]->removeFromParent();
  draw(rows);
  EXPECT_EQ(added->draws, 1);
  EXPECT_EQ(drawn(), (std::vector<int>{9, 10, 13, 50}));
}

TEST_F(Culling, ANodesOwnTransformDoesNotCountAsAChangeBelowIt) {
  Node* parent = Node::create();
  scene->addChild(parent);
  Node* child = Node::create();
  parent->addChild(child);
  Node* grandchild = Node::create();
  child->addChild(grandchild);
  const std::uint64_t before = parent->descendantsChanged();
  parent->setPosition(10, 10);
  EXPECT_EQ(parent->descendantsChanged(), before);
  grandchild->setPosition(5, 5);
  EXPECT_GT(parent->descendantsChanged(), before);
  EXPECT_GT(child->descendantsChanged(), before);
  EXPECT_GE(scene->descendantsChanged(), parent->descendantsChanged());
}

}  // namespace
