/*
 * Steps actions on nodes through whole 1/60 s frames and checks where the nodes end up and when
 * callbacks fire. The tests put nodes under the fixture's scene, so a length in seconds reads as
 * that length times 60 frames. End values are compared for exact equality, while values read
 * partway through a move get a tolerance or a bound.
 */
#include "core_fixture.h"
#include "engine/core/action.h"

using namespace eng;

class Actions : public CoreFixture {};

TEST_F(Actions, TwoScalesAndACallRunTheCallOnTheTickAtPointTwoAndLandExactly) {
  Node* n = Node::create();
  scene->addChild(n);
  int calledOnFrame = -1;
  int frame = 0;
  n->runAction(Sequence::create({ScaleTo::create(0.1, 0.9f, 0.72f), ScaleTo::create(0.1, 1.1f, 0.88f),
                                 CallFunc::create([&] { calledOnFrame = frame; })}));
  // The callback holds frame by reference, so the loop must count in that same variable. Two
  // scales of 0.1 s take 12 frames, and the 13th leaves room for the finished sequence to be
  // dropped.
  for (frame = 1; frame <= 13; ++frame) frames(1);
  EXPECT_EQ(calledOnFrame, 12);
  EXPECT_EQ(n->getScaleX(), 1.1f);
  EXPECT_EQ(n->getScaleY(), 0.88f);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, EveryIntervalActionEndsExactlyOnItsTarget) {
  Node* n = Node::create();
  scene->addChild(n);
  n->setPosition(10, 20);
  // The three lengths are 4.2, 7.8 and 12 frames, so the first two run out between frames and must
  // still land on their targets, not past them.
  n->runAction(
      Spawn::create({MoveBy::create(0.07, {3.3f, -7.1f}), FadeTo::create(0.13, 17), RotateTo::create(0.2, 180.f)}));
  Node* j = Node::create();
  scene->addChild(j);
  j->setPosition(5, 100);
  j->runAction(JumpBy::create(0.2, {0, -20}, 5, 1));
  frames(13);
  EXPECT_EQ(n->getPosition(), (Vec2{10 + 3.3f, 20 - 7.1f}));
  EXPECT_EQ(n->getOpacity(), 17);
  EXPECT_EQ(n->getRotation(), 180.f);
  EXPECT_EQ(j->getPosition(), (Vec2{5, 80}));
}

TEST_F(Actions, JumpRisesAboveItsPathMidway) {
  Node* j = Node::create();
  scene->addChild(j);
  j->setPosition(0, 0);
  // With no travel, y is the arc alone: three of the six frames give the full height of 30.
  j->runAction(JumpBy::create(0.1, {0, 0}, 30, 1));
  frames(3);  // half way
  EXPECT_NEAR(j->getPosition().y, 30.f, 0.01f);
  frames(3);
  EXPECT_EQ(j->getPosition(), (Vec2{0, 0}));
}

TEST_F(Actions, BackOutOvershootsThenSettlesOnTheTarget) {
  Node* n = Node::create();
  scene->addChild(n);
  n->setScale(0);
  n->runAction(EaseBackOut::create(ScaleTo::create(0.1, 1.f)));
  float peak = 0;
  // The peak is sampled after each frame because the overshoot is gone by the sixth, which ends
  // the 0.1 s.
  for (int i = 0; i < 6; ++i) {
    frames(1);
    peak = std::max(peak, n->getScaleX());
  }
  EXPECT_GT(peak, 1.f);
  EXPECT_EQ(n->getScaleX(), 1.f);
}

TEST_F(Actions, ZeroLengthActionsCompleteOnTheirFirstStep) {
  Node* n = Node::create();
  scene->addChild(n);
  n->runAction(Sequence::create({MoveBy::create(0, {0, 20}), CallFunc::create([n] { n->setTag(7); })}));
  frames(1);
  EXPECT_EQ(n->getPosition(), (Vec2{0, 20}));
  EXPECT_EQ(n->getTag(), 7);
}

TEST_F(Actions, RepeatForTheLifeOfTheNodeKeepsCycling) {
  Node* n = Node::create();
  scene->addChild(n);
  int count = 0;
  auto* rep =
      Repeat::create(Sequence::create({DelayTime::create(0.5), CallFunc::create([&] { ++count; })}), 4294967295u);
  n->runAction(rep);
  EXPECT_NEAR(rep->duration(), 0.5 * 4294967295.0, 1.0);
  // 600 frames are 10 s, which is 20 rounds of 0.5 s out of 4294967295.
  frames(60 * 10);
  EXPECT_EQ(count, 20);
  EXPECT_FALSE(rep->isDone());
}

TEST_F(Actions, AnActionRunFromATimerStepsFirstInTheNextFrameOneFromInputInTheSameFrame) {
  Node* fromTimer = Node::create();
  Node* fromOutside = Node::create();
  scene->addChild(fromTimer);
  scene->addChild(fromOutside);
  fromTimer->scheduleOnce([&] { fromTimer->runAction(MoveBy::create(1.0, {60, 0})); }, 0, "go");
  fromOutside->runAction(MoveBy::create(1.0, {60, 0}));
  // A move of 60 units in 1 s covers 1 unit a frame. The timer fires after this frame's actions
  // have stepped, so its move starts one frame later.
  frames(1);
  EXPECT_EQ(fromTimer->getPosition().x, 0.f);
  EXPECT_NEAR(fromOutside->getPosition().x, 1.f, 1e-4);
  frames(1);
  EXPECT_NEAR(fromTimer->getPosition().x, 1.f, 1e-4);
}

TEST_F(Actions, ANodeThatRemovesItsParentFromTheLastStepOfASequenceIsSafe) {
  Layer* parent = Layer::create();
  scene->addChild(parent);
  Node* child = Node::create();
  parent->addChild(child);
  bool after = false;
  // After 3 frames the call takes the parent, and the child with it, out of the tree while the
  // child's own sequence is still being stepped.
  child->runAction(
      Sequence::create({DelayTime::create(0.05), CallFunc::create([parent] { parent->removeFromParent(); }),
                        CallFunc::create([&] { after = true; })}));
  frames(5);
  EXPECT_EQ(scene->getChildren().size(), 0u);
  EXPECT_FALSE(after) << "the sequence ends with its node";
}

TEST_F(Actions, ActionsWaitUntilTheirNodeRunsAndEndWhenItLeaves) {
  RefPtr<Node> keep(Node::create());  // not in a tree yet: keep it past the frames' pool drains
  Node* n = keep.get();
  n->runAction(MoveBy::create(0.5, {30, 0}));
  frames(10);
  EXPECT_EQ(n->getPosition().x, 0.f);
  scene->addChild(n);
  frames(3);
  EXPECT_GT(n->getPosition().x, 0.f);
  n->removeFromParent();
  // Read without another frame, so the action must end during the removal itself.
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}
