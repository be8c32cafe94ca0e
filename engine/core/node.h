#pragma once
// Node: the element of the scene graph. A parent owns its children (one reference each); everything else
// holds plain pointers. Removing a node detaches it at once (it leaves the tree, its timers and actions end,
// it is no longer drawn or hit) but its memory waits for the end of the frame, so a node may remove itself
// or an ancestor from inside its own callback.
//
// Lifecycle: entering the running tree calls onEnter parent first; leaving calls onExit children first.
// Transform: position, anchor point (fraction of the content size), per-axis scale, rotation (degrees,
// clockwise). Nodes that ignore the anchor for positioning (layers, scenes) place their lower-left corner at
// the position and still scale and rotate about the anchor.
// Draw order: siblings by local z-order then insertion; negative z-order draws before the parent; a global
// z-order, when set, sorts the whole frame first.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/picture_changes.h"
#include "engine/core/ref.h"

namespace eng {

class Action;
class Renderer;
struct TouchListener;
struct WheelListener;
struct KeyListener;

class Node : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  Node();
  ~Node() override;

  /// Creates a node held by the autorelease pool until the frame ends (add it somewhere to keep it).
  static Node* create();

  // ---- Tree ---------------------------------------------------------------------------------------
  /// Adds a child (retained by this node). z is the local z-order; a tag other than kInvalidTag is set.
  void addChild(Node* child, int localZ = 0, int tag = kInvalidTag);
  /// Detaches the child at once; its memory is released at the end of the frame.
  void removeChild(Node* child);
  void removeFromParent();
  void removeAllChildren();
  [[nodiscard]] Node* getParent() const { return parent_; }
  [[nodiscard]] const std::vector<Node*>& getChildren() const { return children_; }
  /// Reports nothing when missing; returns nullptr.
  [[nodiscard]] Node* getChildByTag(int tag) const;
  [[nodiscard]] Node* getChildByName(const std::string& name) const;
  /// Sorts children for drawing: by local z, then insertion order (cheap when nothing changed).
  void sortChildren();
  /// Walks the whole subtree (this node included) in draw order, calling f(node).
  void visitInDrawOrder(const std::function<void(Node*)>& f);

  // ---- Identity -----------------------------------------------------------------------------------
  void setTag(int tag) { tag_ = tag; }
  [[nodiscard]] int getTag() const { return tag_; }
  /// A name for automation and look-ups (replay controls, dumps).
  void setName(std::string name) { name_ = std::move(name); }
  [[nodiscard]] const std::string& getName() const { return name_; }
  /// Class name for dumps ("PlayArea", "Sprite", ...).
  [[nodiscard]] virtual std::string className() const { return "Node"; }

  // ---- Transform ----------------------------------------------------------------------------------
  void setPosition(Vec2 p);
  void setPosition(float x, float y) { setPosition({x, y}); }
  [[nodiscard]] Vec2 getPosition() const { return position_; }
  void setAnchorPoint(Vec2 a);
  [[nodiscard]] Vec2 getAnchorPoint() const { return anchor_; }
  /// In the node's own units (unscaled).
  virtual void setContentSize(Size s);
  [[nodiscard]] Size getContentSize() const { return contentSize_; }
  void setScale(float s) {
    setScaleX(s);
    setScaleY(s);
  }
  void setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
  }
  void setScaleX(float s);
  void setScaleY(float s);
  [[nodiscard]] float getScaleX() const { return scaleX_; }
  [[nodiscard]] float getScaleY() const { return scaleY_; }
  /// Degrees, clockwise.
  void setRotation(float degrees);
  [[nodiscard]] float getRotation() const { return rotation_; }
  void setIgnoreAnchorPointForPosition(bool ignore);
  [[nodiscard]] bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

  /// Maps this node's space to its parent's.
  [[nodiscard]] Affine nodeToParentTransform() const;
  /// Maps this node's space to the root of its tree (the scene: design units, origin bottom-left).
  [[nodiscard]] Affine nodeToWorldTransform() const;
  [[nodiscard]] Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
  [[nodiscard]] Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
  [[nodiscard]] Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
  /// The content rectangle through nodeToParentTransform, axis-aligned, in the parent's space.
  [[nodiscard]] Rect getBoundingBox() const;

  // ---- Appearance ---------------------------------------------------------------------------------
  void setVisible(bool v);
  [[nodiscard]] bool isVisible() const { return visible_; }
  /// True when this node and every ancestor is visible.
  [[nodiscard]] bool isVisibleInTree() const;
  /// 0..255; multiplies into every descendant's opacity.
  void setOpacity(std::uint8_t o) {
    opacity_ = o;
    lookChanged();
  }
  [[nodiscard]] std::uint8_t getOpacity() const { return opacity_; }
  /// Tint multiplied into the node's own pixels (not its children's).
  void setColor(Color3B c) {
    color_ = c;
    lookChanged();
    onColorChanged();
  }
  [[nodiscard]] Color3B getColor() const { return color_; }
  void setLocalZOrder(int z);
  [[nodiscard]] int getLocalZOrder() const { return localZ_; }
  void setGlobalZOrder(float z) {
    globalZ_ = z;
    lookChanged();
  }
  [[nodiscard]] float getGlobalZOrder() const { return globalZ_; }

  // ---- Lifecycle ----------------------------------------------------------------------------------
  /// True while the node is in the running scene's tree.
  [[nodiscard]] bool isRunning() const { return running_; }
  /// Called when the node enters the running tree (before its children).
  virtual void onEnter();
  /// Called when the node leaves the running tree (after its children). Ends its timers and actions.
  virtual void onExit();

  // ---- Scheduling (timers count only while the node is running) ----------------------------------
  /// Runs f once after delay seconds; re-scheduling a pending key restarts it with the new delay.
  void scheduleOnce(std::function<void()> f, double delay, const std::string& key);
  /// Runs f every interval seconds (0 = every frame) until unscheduled.
  void schedule(std::function<void(float)> f, double interval, const std::string& key);
  void unschedule(const std::string& key);
  [[nodiscard]] bool isScheduled(const std::string& key) const;
  /// Calls update(dt) every frame after the timers.
  void scheduleUpdate();
  void unscheduleUpdate();
  /// Per-frame update; dt in seconds.
  virtual void update(float dt) { (void)dt; }

  // ---- Actions ------------------------------------------------------------------------------------
  /// Takes ownership of the action and starts it on this node; returns it (valid until it ends).
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  [[nodiscard]] std::size_t getNumberOfRunningActions() const;

  // ---- Input --------------------------------------------------------------------------------------
  /// Adds a touch listener asked in scene-graph order (top-most first) while this node runs.
  void addTouchListener(std::shared_ptr<TouchListener> l) { touchListeners_.push_back(std::move(l)); }
  [[nodiscard]] const std::vector<std::shared_ptr<TouchListener>>& touchListeners() const { return touchListeners_; }
  /// Adds a wheel listener asked in scene-graph order (top-most first) while this node runs.
  void addWheelListener(std::shared_ptr<WheelListener> l) { wheelListeners_.push_back(std::move(l)); }
  [[nodiscard]] const std::vector<std::shared_ptr<WheelListener>>& wheelListeners() const { return wheelListeners_; }
  /// Adds a key listener asked in scene-graph order (top-most first) while this node runs.
  void addKeyListener(std::shared_ptr<KeyListener> l) { keyListeners_.push_back(std::move(l)); }
  [[nodiscard]] const std::vector<std::shared_ptr<KeyListener>>& keyListeners() const { return keyListeners_; }

  // ---- Drawing ------------------------------------------------------------------------------------
  /// Draws this node's own pixels (not its children). toWorld maps node space to design space. What it
  /// draws may depend only on its transform, size and look, the arguments and state whose changes the
  /// node reports: the node's own setters do, a subclass calls lookChanged() (or drawBoundsChanged())
  /// for state of its own. A subtree that reported nothing since the last frame is not asked again: its
  /// draws from then are put down once more (see subtreeChanged).
  virtual void draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) {
    (void)r;
    (void)toWorld;
    (void)opacity;
  }
  /// Where draw() puts its pixels, in the node's own space: the content rectangle unless a node draws
  /// elsewhere. A node whose bounds are off the screen (or out of an enclosing clip) is not drawn, and
  /// a subtree wholly off it is not walked. An empty rectangle means "anywhere": never culled.
  [[nodiscard]] virtual Rect drawBounds() const { return {0, 0, contentSize_.width, contentSize_.height}; }
  /// A node that clips its children returns true and its clip rectangle in its own space.
  [[nodiscard]] virtual bool clipsChildren() const { return false; }
  [[nodiscard]] virtual Rect clipRect() const { return {}; }
  /// A count that grows whenever a descendant changes where or whether it draws (its transform, content
  /// size, visibility, bounds or draw order, or the children themselves), so what the director worked out
  /// about a subtree's bounds can be kept while the count stands still. A node's own transform does not
  /// move it: its children keep their place in its space.
  [[nodiscard]] std::uint64_t descendantsChanged() const { return descendantsChanged_; }
  /// A count that grows whenever anything this subtree draws may change: the node's own transform, look
  /// or state that shows, or any of that in a descendant, or the children themselves. Distinct from that
  /// of every other node, so while it stands still (and the subtree is drawn through the same transform,
  /// opacity and clip) the subtree draws what it drew before.
  [[nodiscard]] std::uint64_t subtreeChanged() const { return subtreeChanged_; }

 protected:
  virtual void onColorChanged() {}
  /// A subclass whose pixels changed in a way no setter of Node shows (a pressed image) says so; it
  /// moves pictureChanges() on too.
  void lookChanged();
  /// A subclass whose drawBounds() changed in a way the transform setters do not show (a new image,
  /// particles that moved) says so.
  void drawBoundsChanged();
  /// Detaches a child without ending its run (a transition handing its incoming scene to the director).
  void removeChildKeepRunning(Node* child);

 private:
  void detachChild(Node* child);
  /// Moves descendantsChanged() and subtreeChanged() on, from `n` up to the root.
  static void stampFrom(Node* n);
  /// Moves subtreeChanged() on, from `n` up to the root.
  static void stampLookFrom(Node* n);

  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  std::uint64_t descendantsChanged_ = 0;
  std::uint64_t subtreeChanged_;
  bool childrenDirty_ = false;
  std::uint64_t arrival_ = 0;  // insertion order among siblings
  std::uint64_t nextArrival_ = 0;

  std::string name_;
  int tag_ = kInvalidTag;
  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1.f;
  float scaleY_ = 1.f;
  float rotation_ = 0.f;
  bool ignoreAnchor_ = false;
  bool visible_ = true;
  std::uint8_t opacity_ = 255;
  Color3B color_;
  int localZ_ = 0;
  float globalZ_ = 0.f;
  bool running_ = false;

  std::vector<std::shared_ptr<TouchListener>> touchListeners_;
  std::vector<std::shared_ptr<WheelListener>> wheelListeners_;
  std::vector<std::shared_ptr<KeyListener>> keyListeners_;
};

/// Allocates a T held by the autorelease pool until the end of the frame (engine-style factory).
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
  T* t = new T(std::forward<Args>(args)...);
  t->autorelease();
  return t;
}

}  // namespace eng
