/*
 * Tests the node tree: coordinate conversion through nested transforms, the order of enter and
 * exit calls, when removed nodes are freed, and draw order. The geometry tests compare converted
 * points with hand-worked values, while the others build trees of tracing nodes that write each
 * event to a log vector owned by the test, and compare the whole sequence.
 */
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/backend/null/null_graphics.h"
#include "engine/core/renderer.h"

using namespace eng;

namespace {
// Holds the log by reference and writes to it even from its destructor, so the vector must outlive
// every tracer. Tests therefore detach their tracers and run a frame before the vector goes out of
// scope.
class Tracer : public Node {
 public:
  Tracer(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  ~Tracer() override { log_.push_back("~" + name_); }
  void onEnter() override {
    // Logged before the base call, and the exit line after its base call, because the base class
    // passes both events on to the children. Swapping either order would make the log show the
    // wrong nesting.
    log_.push_back("enter " + name_);
    Node::onEnter();
  }
  void onExit() override {
    Node::onExit();
    log_.push_back("exit " + name_);
  }
  void draw(Renderer& r, const Affine& m, std::uint8_t o) override {
    (void)m;
    (void)o;
    r.fillRect(m, getContentSize(), {0, 0, 0, 255});
    log_.push_back("draw " + name_);
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};
}  // namespace

class Tree : public CoreFixture {};

TEST_F(Tree, BoundingBoxAndPointConversionGoThroughAScaledAnchoredParent) {
  Node* parent = Node::create();
  parent->setContentSize({100, 50});
  parent->setAnchorPoint({0.5f, 0.5f});
  parent->setPosition(200, 300);
  parent->setScale(2.f, 0.5f);
  scene->addChild(parent);
  Node* child = Node::create();
  child->setContentSize({10, 20});
  child->setAnchorPoint({0.5f, 0.5f});
  child->setPosition(50, 25);  // parent's centre
  parent->addChild(child);

  // Scaled size is 100 × 2 = 200 by 50 × 0.5 = 25. Centred on (200, 300), that puts the lower-left
  // corner at (100, 287.5).
  const Rect pb = parent->getBoundingBox();
  EXPECT_FLOAT_EQ(pb.minX(), 100.f);
  EXPECT_FLOAT_EQ(pb.minY(), 287.5f);
  EXPECT_FLOAT_EQ(pb.size.width, 200.f);
  EXPECT_FLOAT_EQ(pb.size.height, 25.f);

  const Vec2 world = child->convertToWorldSpace({5, 10});  // child's centre
  EXPECT_FLOAT_EQ(world.x, 200.f);
  EXPECT_FLOAT_EQ(world.y, 300.f);
  // The point lies (10, 5) from the child's centre in world units. Undoing the parent's scale of
  // (2, 0.5) gives (5, 10), which added to the child's centre (5, 10) makes (10, 20).
  const Vec2 back = child->convertToNodeSpace({210, 305});
  EXPECT_NEAR(back.x, 10.f, 1e-4);
  EXPECT_NEAR(back.y, 20.f, 1e-4);
}

TEST_F(Tree, ALayerIgnoresItsAnchorForPositionButScalesAboutItsCentre) {
  Layer* l = Layer::create();
  scene->addChild(l);
  l->setScale(1.2f, 0.96f);
  const Vec2 centre = l->convertToWorldSpace({384, 512});
  EXPECT_NEAR(centre.x, 384.f, 1e-3);
  EXPECT_NEAR(centre.y, 512.f, 1e-3);
  // The corner shows that scaling is about the centre: x is 384 − 460.8 = −76.8 and y is 512 −
  // 491.52 = 20.48. Scaling about the origin would leave it at (0, 0).
  const Vec2 corner = l->convertToWorldSpace({0, 0});
  EXPECT_NEAR(corner.x, 384.f - 384.f * 1.2f, 1e-3);
  EXPECT_NEAR(corner.y, 512.f - 512.f * 0.96f, 1e-3);
}

TEST_F(Tree, RotationBy180MapsTheTopEdgeToTheBottom) {
  Node* n = Node::create();
  n->setContentSize({768, 1024});
  n->setAnchorPoint({0.5f, 0.5f});
  n->setPosition(384, 512);
  n->setRotation(180);
  scene->addChild(n);
  // A half turn about (384, 512) sends the top-left corner (0, 1024) to the bottom-right (768, 0).
  const Vec2 top = n->convertToWorldSpace({0, 1024});
  EXPECT_NEAR(top.x, 768.f, 1e-2);
  EXPECT_NEAR(top.y, 0.f, 1e-2);
}

TEST_F(Tree, EnterRunsParentFirstAndExitChildrenFirst) {
  std::vector<std::string> log;
  auto* p = createAutoreleased<Tracer>(log, "p");
  auto* c = createAutoreleased<Tracer>(log, "c");
  p->addChild(c);
  scene->addChild(p);
  p->removeFromParent();
  EXPECT_EQ(log, (std::vector<std::string>{"enter p", "enter c", "exit c", "exit p"}));
  frames(1);  // the tracers go while `log` is alive
}

TEST_F(Tree, ARemovedNodeIsFreedOnlyAfterTheFrame) {
  std::vector<std::string> log;
  auto* n = createAutoreleased<Tracer>(log, "n");
  scene->addChild(n);
  frames(1);
  // The node removes itself from inside its own callback, so it must stay alive until that
  // callback has returned; "~n" after "still here" proves it.
  n->scheduleOnce(
      [&] {
        n->removeFromParent();
        log.push_back("still here");
      },
      0, "self");
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"enter n", "exit n", "still here", "~n"}));
}

TEST_F(Tree, DrawOrderIsLocalZThenInsertionWithNegativeZBeforeTheParentAndGlobalZFirst) {
  NullGraphics g;
  // The director is handed a pointer to a local, so it has to be reset to null before this test
  // returns.
  director()->setGraphics(&g);
  std::vector<std::string> log;
  auto* parent = createAutoreleased<Tracer>(log, "parent");
  scene->addChild(parent);
  parent->addChild(createAutoreleased<Tracer>(log, "z1"), 1);
  parent->addChild(createAutoreleased<Tracer>(log, "z0a"), 0);
  parent->addChild(createAutoreleased<Tracer>(log, "neg"), -1);
  parent->addChild(createAutoreleased<Tracer>(log, "z0b"), 0);
  auto* cover = createAutoreleased<Tracer>(log, "cover");
  // Global order outranks the tree: cover is drawn after later, although it was added first.
  cover->setGlobalZOrder(3.0f);
  scene->addChild(cover);
  auto* later = createAutoreleased<Tracer>(log, "later");
  scene->addChild(later);
  auto* hidden = createAutoreleased<Tracer>(log, "hidden");
  hidden->setVisible(false);
  scene->addChild(hidden);
  // Adding the tracers has already logged their enter lines; only the draws matter from here.
  log.clear();
  director()->drawScene();
  EXPECT_EQ(log, (std::vector<std::string>{"draw neg", "draw parent", "draw z0a", "draw z0b", "draw z1", "draw later",
                                           "draw cover"}));
  director()->setGraphics(nullptr);
  scene->removeAllChildren();
  frames(1);  // the tracers go while `log` is alive
}
