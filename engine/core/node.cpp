#include "engine/core/node.h"

#include <algorithm>
#include <cassert>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/keys.h"
#include "engine/core/log.h"
#include "engine/core/touch.h"
#include "engine/core/wheel.h"

namespace eng {
namespace {
std::uint64_t g_changes = 0;
}

// A stamp of its own from the start: a node made where a freed one was is never taken for it.
Node::Node() : subtreeChanged_(++g_changes) {}

void Node::stampFrom(Node* n) {
  pictureChanged();  // whatever moves where or whether a node draws shows
  const std::uint64_t stamp = ++g_changes;
  for (; n; n = n->parent_) {
    n->descendantsChanged_ = stamp;
    n->subtreeChanged_ = stamp;
  }
}

void Node::stampLookFrom(Node* n) {
  pictureChanged();
  const std::uint64_t stamp = ++g_changes;
  for (; n; n = n->parent_) n->subtreeChanged_ = stamp;
}

void Node::drawBoundsChanged() {
  stampFrom(parent_);
  subtreeChanged_ = g_changes;  // the node itself draws elsewhere now
}

void Node::lookChanged() { stampLookFrom(this); }

Node::~Node() {
  // Children were retained by us; a child outliving us (someone else holds it) must not point back.
  for (Node* c : children_) {
    c->parent_ = nullptr;
    c->release();
  }
  children_.clear();
  Director* d = Director::getInstance();
  // A node that never entered a running tree gets no onExit, so anything scheduled on it is
  // dropped here, before its pointer goes stale.
  d->getScheduler().unscheduleAll(this);
  d->getActionManager().removeAllFor(this);
}

Node* Node::create() { return createAutoreleased<Node>(); }

// ---- Tree ------------------------------------------------------------------------------------------

void Node::addChild(Node* child, int localZ, int tag) {
  if (!child) return;
  if (child->parent_) {
    logLine(LogLevel::Error, "Node::addChild: child already has a parent; removing it from there first");
    child->removeFromParent();
  }
  // After a move, the old parent's reference is still waiting in the pool. If it was the only one,
  // the count goes from 1 to 2 here and the drain brings it back to 1.
  child->retain();
  child->parent_ = this;
  child->localZ_ = localZ;
  if (tag != kInvalidTag) child->tag_ = tag;
  child->arrival_ = nextArrival_++;
  children_.push_back(child);
  childrenDirty_ = true;
  stampFrom(this);
  if (running_ && !child->running_) child->onEnter();
}

// Skips onExit, so timers and actions carry on. The child must be attached elsewhere, or held,
// before the pool drains and drops the parent's reference.
void Node::removeChildKeepRunning(Node* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  children_.erase(it);
  child->parent_ = nullptr;
  child->autorelease();
  stampFrom(this);
}

void Node::detachChild(Node* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  if (child->running_) child->onExit();
  children_.erase(it);
  child->parent_ = nullptr;
  stampFrom(this);
  // Released after the frame: the child may be the one whose callback is running now.
  child->autorelease();
}

void Node::removeChild(Node* child) {
  if (child && child->parent_ == this) detachChild(child);
}

void Node::removeFromParent() {
  if (parent_) parent_->removeChild(this);
}

void Node::removeAllChildren() {
  while (!children_.empty()) detachChild(children_.back());
}

Node* Node::getChildByTag(int tag) const {
  for (Node* c : children_)
    if (c->tag_ == tag) return c;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

void Node::sortChildren() {
  if (!childrenDirty_) return;
  // Earlier sorts may have moved the entries, so arrival_ settles ties, not the current position.
  // Children with (z, arrival) of (1,0), (0,1), (0,2) end as (0,1), (0,2), (1,0).
  std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
    if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
    return a->arrival_ < b->arrival_;
  });
  childrenDirty_ = false;
}

void Node::setLocalZOrder(int z) {
  localZ_ = z;
  if (parent_) parent_->childrenDirty_ = true;
  drawBoundsChanged();  // the draw order changed
}

void Node::visitInDrawOrder(const std::function<void(Node*)>& f) {
  // The callback may change the tree: each level's children are held for the walk, on one stack that all
  // walks share (a walk started from a callback stacks on top), so a walk allocates nothing once it grew.
  static std::vector<RefPtr<Node>> held;
  sortChildren();
  const std::size_t base = held.size();
  for (Node* c : children_) held.emplace_back(c);
  const std::size_t end = held.size();
  std::size_t i = base;
  // By index and through a plain pointer: walks below may grow the stack and move its entries.
  for (; i < end && held[i]->localZ_ < 0; ++i) held[i].get()->visitInDrawOrder(f);
  f(this);
  for (; i < end; ++i) held[i].get()->visitInDrawOrder(f);
  held.resize(base);
}

// ---- Transform -------------------------------------------------------------------------------------

// Each setter that moves where a node draws tells its ancestors (see descendantsChanged).
void Node::setPosition(Vec2 p) {
  position_ = p;
  drawBoundsChanged();
}
void Node::setAnchorPoint(Vec2 a) {
  anchor_ = a;
  drawBoundsChanged();
}
void Node::setContentSize(Size s) {
  contentSize_ = s;
  drawBoundsChanged();
}
void Node::setScaleX(float s) {
  scaleX_ = s;
  drawBoundsChanged();
}
void Node::setScaleY(float s) {
  scaleY_ = s;
  drawBoundsChanged();
}
void Node::setRotation(float d) {
  rotation_ = d;
  drawBoundsChanged();
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  ignoreAnchor_ = ignore;
  drawBoundsChanged();
}
void Node::setVisible(bool v) {
  visible_ = v;
  drawBoundsChanged();
}

// The anchor ap lands on p whatever the scale or rotation. For size 100 x 50, anchor (0.5, 0.5),
// position (200, 100), scale 2 and no rotation, ap is (50, 25) and the translation (100, 50), so
// ap maps to (2 * 50 + 100, 2 * 25 + 50) = (200, 100).
Affine Node::nodeToParentTransform() const {
  const Vec2 ap{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
  const Vec2 p = ignoreAnchor_ ? position_ + ap : position_;
  // Clockwise rotation in a y-up space.
  const float rad = -rotation_ * kPi / 180.f;
  const float cs = rotation_ == 0.f ? 1.f : std::cos(rad);
  const float sn = rotation_ == 0.f ? 0.f : std::sin(rad);
  Affine m;
  m.a = cs * scaleX_;
  m.b = sn * scaleX_;
  m.c = -sn * scaleY_;
  m.d = cs * scaleY_;
  // T(p) * R * S * T(-ap)
  m.tx = p.x - (m.a * ap.x + m.c * ap.y);
  m.ty = p.y - (m.b * ap.x + m.d * ap.y);
  return m;
}

Affine Node::nodeToWorldTransform() const {
  Affine m = nodeToParentTransform();
  // Each ancestor multiplies from the left, so the node's own transform applies first and the
  // root's last.
  for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
  return m;
}

Rect Node::getBoundingBox() const {
  return nodeToParentTransform().applyRect({0, 0, contentSize_.width, contentSize_.height});
}

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

// ---- Lifecycle -------------------------------------------------------------------------------------

void Node::onEnter() {
  // Set before the children enter, so a child added to this node from one of their onEnter calls
  // is entered by addChild at once; it is not in the copy below.
  running_ = true;
  // Copy: an onEnter may add or remove siblings.
  std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
  for (auto& c : kids)
    if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
  std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
  for (auto& c : kids)
    if (c->running_) c->onExit();
  running_ = false;
  // Leaving the tree ends the node's timers and actions.
  Director* d = Director::getInstance();
  d->getScheduler().unscheduleAll(this);
  d->getActionManager().removeAllFor(this);
}

// ---- Scheduling ------------------------------------------------------------------------------------

void Node::scheduleOnce(std::function<void()> f, double delay, const std::string& key) {
  Director::getInstance()->getScheduler().scheduleOnce(this, std::move(f), delay, key);
}
void Node::schedule(std::function<void(float)> f, double interval, const std::string& key) {
  Director::getInstance()->getScheduler().schedule(this, std::move(f), interval, key);
}
void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler().unschedule(this, key); }
bool Node::isScheduled(const std::string& key) const {
  return Director::getInstance()->getScheduler().isScheduled(this, key);
}
void Node::scheduleUpdate() { Director::getInstance()->getScheduler().scheduleUpdate(this); }
void Node::unscheduleUpdate() { Director::getInstance()->getScheduler().unscheduleUpdate(this); }

// ---- Actions ---------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  Director* d = Director::getInstance();
  return d->getActionManager().add(action, this, d->getScheduler().tick());
}
void Node::stopAllActions() { Director::getInstance()->getActionManager().removeAllFor(this); }
// Finds the action by its pointer alone; unlike the neighbouring calls, this node is not passed.
void Node::stopAction(Action* a) { Director::getInstance()->getActionManager().remove(a); }
std::size_t Node::getNumberOfRunningActions() const {
  return Director::getInstance()->getActionManager().countFor(this);
}

}  // namespace eng
