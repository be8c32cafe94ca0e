#include "engine/core/director.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/picture_changes.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/core/transition.h"

namespace eng {
namespace {
Director* g_director = nullptr;

struct DrawCommand {
  enum class Kind { Draw, PushClip, PopClip } kind;
  Node* node;
  Affine toWorld;
  std::uint8_t opacity;
  float globalZ;
  Rect clip;
};

bool overlaps(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

Rect intersection(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Rect unite(const Rect& a, const Rect& b) {
  const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
  const float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

// A rectangle's bounds through m; two corners are enough when m does not turn.
Rect through(const Affine& m, const Rect& r) {
  if (m.b != 0.f || m.c != 0.f) return m.applyRect(r);
  float x0 = m.a * r.minX() + m.tx, x1 = m.a * r.maxX() + m.tx;
  float y0 = m.d * r.minY() + m.ty, y1 = m.d * r.maxY() + m.ty;
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  return {x0, y0, x1 - x0, y1 - y0};
}

bool anywhere(const Rect& bounds) { return bounds.size.width <= 0 || bounds.size.height <= 0; }

// Whether a node's own pixels, drawn through m, land outside the visible rectangle. Nodes that may draw
// anywhere (empty bounds) are never outside.
bool drawsOutside(const Node* n, const Affine& m, const Rect& visible) {
  const Rect b = n->drawBounds();
  return !anywhere(b) && !overlaps(through(m, b), visible);
}

// Whether every visible descendant draws outside the visible rectangle, so the subtree can be skipped.
bool childrenOutside(const Node* n, const Affine& m, const Rect& visible) {
  for (const Node* k : n->getChildren()) {
    if (!k->isVisible()) continue;
    const Affine km = m * k->nodeToParentTransform();
    if (!drawsOutside(k, km, visible) || !childrenOutside(k, km, visible)) return false;
  }
  return true;
}

// Where a subtree draws, through m: grows `bounds`; `anywhere` once a node in it may draw anywhere.
struct SubtreeBounds {
  Rect bounds;
  bool some = false;
  bool anywhere = false;

  void add(const Node* n, const Affine& m) {
    if (!n->isVisible() || anywhere) return;
    const Rect b = n->drawBounds();
    if (eng::anywhere(b)) {
      anywhere = true;
      return;
    }
    const Rect r = through(m, b);
    bounds = some ? unite(bounds, r) : r;
    some = true;
    for (const Node* k : n->getChildren()) add(k, m * k->nodeToParentTransform());
  }
};

// What the director keeps about a node with many children: each child's subtree bounds in the node's
// space, in draw order, while nothing below the node changes. A long list scrolled mostly out of sight
// then costs the rows that show, not all of them.
struct ChildBounds {
  struct Entry {
    Node* child;
    Rect bounds;
    bool shows;         // visible and drawing something
    bool anywhere;      // may draw anywhere: always visited
    bool beforeParent;  // negative local z: drawn before the node itself
  };
  std::uint64_t stamp = 0;
  const Node* const* children = nullptr;
  std::size_t count = 0;
  std::uint64_t usedInFrame = 0;
  std::vector<Entry> entries;

  [[nodiscard]] bool current(const Node* n) const {
    return stamp == n->descendantsChanged() && children == n->getChildren().data() && count == n->getChildren().size();
  }
  void workOut(const Node* n) {
    entries.clear();
    for (Node* k : n->getChildren()) {
      SubtreeBounds b;
      b.add(k, k->nodeToParentTransform());
      entries.push_back({k, b.bounds, b.some || b.anywhere, b.anywhere, k->getLocalZOrder() < 0});
    }
    stamp = n->descendantsChanged();
    children = n->getChildren().data();
    count = n->getChildren().size();
  }
};

constexpr std::size_t kManyChildren = 32;

// Walks the tree in draw order, leaving out what lies outside the screen or an enclosing clip before its
// draw is computed: a scroll view shows a few rows of a long list.
struct Collector {
  std::vector<DrawCommand>& out;
  std::unordered_map<const Node*, ChildBounds>& childBounds;
  std::uint64_t frame;
  bool mixedZ = false;  // some command has a global z other than the first's

  void add(const DrawCommand& c) {
    if (!out.empty() && c.globalZ != out.front().globalZ) mixedZ = true;
    out.push_back(c);
  }

  void collect(Node* n, const Affine& parent, std::uint8_t parentOpacity, float inheritedZ, const Rect& visible) {
    if (!n->isVisible()) return;
    const Affine m = parent * n->nodeToParentTransform();
    const bool outside = drawsOutside(n, m, visible);
    const bool many = n->getChildren().size() >= kManyChildren;
    if (outside && !many && childrenOutside(n, m, visible)) return;
    const auto op = static_cast<std::uint8_t>((static_cast<unsigned>(parentOpacity) * n->getOpacity() + 127) / 255);
    const float z = n->getGlobalZOrder() != 0.f ? n->getGlobalZOrder() : inheritedZ;
    const bool clip = n->clipsChildren();
    Rect inner = visible;
    if (clip) {
      const Rect c = m.applyRect(n->clipRect());
      add({DrawCommand::Kind::PushClip, n, m, op, z, c});
      inner = intersection(visible, c);
    }
    n->sortChildren();
    if (many)
      collectMany(n, m, op, z, inner, !outside);
    else
      collectChildren(n, m, op, z, inner, !outside);
    if (clip) add({DrawCommand::Kind::PopClip, n, m, op, z, {}});
  }

  void collectChildren(Node* n, const Affine& m, std::uint8_t op, float z, const Rect& inner, bool drawSelf) {
    const auto& kids = n->getChildren();
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(kids[i], m, op, z, inner);
    if (drawSelf) add({DrawCommand::Kind::Draw, n, m, op, z, {}});
    for (; i < kids.size(); ++i) collect(kids[i], m, op, z, inner);
  }

  void collectMany(Node* n, const Affine& m, std::uint8_t op, float z, const Rect& inner, bool drawSelf) {
    ChildBounds& cb = childBounds[n];
    if (!cb.current(n)) cb.workOut(n);
    cb.usedInFrame = frame;
    std::size_t i = 0;
    const auto visit = [&](const ChildBounds::Entry& e) {
      if (e.shows && (e.anywhere || overlaps(through(m, e.bounds), inner))) collect(e.child, m, op, z, inner);
    };
    for (; i < cb.entries.size() && cb.entries[i].beforeParent; ++i) visit(cb.entries[i]);
    if (drawSelf) add({DrawCommand::Kind::Draw, n, m, op, z, {}});
    for (; i < cb.entries.size(); ++i) visit(cb.entries[i]);
  }
};

std::size_t countNodes(Node* n) {
  std::size_t c = 1;
  for (Node* k : n->getChildren()) c += countNodes(k);
  return c;
}
}  // namespace

struct Director::DrawWalk {
  std::vector<DrawCommand> commands;
  std::unordered_map<const Node*, ChildBounds> childBounds;
  std::uint64_t frame = 0;
};

Director::Director() : drawWalk_(std::make_unique<DrawWalk>()) {}

Director::~Director() = default;

Director* Director::getInstance() {
  if (!g_director) g_director = new Director();
  return g_director;
}

void Director::reset() {
  if (!g_director) return;
  Director* d = g_director;
  if (d->running_ && d->running_->isRunning()) d->running_->onExit();
  d->running_ = nullptr;
  d->pending_ = nullptr;
  AutoreleasePool::drain();
  g_director = new Director();
  // Carry over nothing but the fresh state; the old one goes once its nodes are gone.
  delete d;
}

Size Director::getWinSize() const { return view_ ? view_->designSize() : Size{}; }

Vec2 Director::viewToDesign(Vec2 inView) const {
  return view_ ? view_->viewToDesign(inView) : Vec2{inView.x, 0.f - inView.y};
}
Vec2 Director::designToView(Vec2 design) const {
  return view_ ? view_->designToView(design) : Vec2{design.x, 0.f - design.y};
}

void Director::runWithScene(Scene* s) {
  if (!s) return;
  if (running_) {
    replaceScene(s);
    return;
  }
  running_ = RefPtr<Scene>(s);
  pictureChanged();
  if (!s->isRunning()) s->onEnter();
}

void Director::replaceScene(Scene* s) {
  if (!s) return;
  if (!running_) {
    runWithScene(s);
    return;
  }
  pending_ = RefPtr<Scene>(s);
}

void Director::applyPendingScene() {
  if (!pending_) return;
  RefPtr<Scene> next = std::move(pending_);
  RefPtr<Scene> old = running_;
  pictureChanged();
  dispatcher_.resetTouchState();
  if (next->isTransition()) {
    auto* t = static_cast<TransitionFade*>(next.get());
    Scene* outgoing = old.get();
    // A fade that starts while another runs takes over from where that one was heading.
    if (old && old->isTransition()) {
      auto* prev = static_cast<TransitionFade*>(old.get());
      RefPtr<Scene> prevIn(prev->incoming());
      prev->onExit();
      outgoing = prevIn.get();
      running_ = next;
      next->onEnter();
      t->begin(outgoing);
      return;
    }
    running_ = next;
    next->onEnter();
    t->begin(outgoing);
    return;
  }
  if (old && old.get() != next.get() && old->isRunning()) old->onExit();
  running_ = next;
  if (!next->isRunning()) next->onEnter();
}

bool Director::stepFrame(double dt) {
  if (!animating_) return false;
  if (running_)
    dispatcher_.deliverQueued(running_.get());
  else
    dispatcher_.clearQueue();
  scheduler_.update(dt);
  time_ += dt;
  ++frames_;
  applyPendingScene();
  if (draw_) drawScene();
  AutoreleasePool::drain();
  return true;
}

void Director::drawScene() {
  Renderer* r = graphics_ ? graphics_->renderer() : nullptr;
  if (!r) return;
  // Nothing that shows changed since the frame the target keeps: there is nothing to walk or draw.
  if (r->showsAlready(view_.get(), time_, pictureChanges())) return;
  r->beginFrame(view_.get(), time_);
  if (running_) {
    DrawWalk& walk = *drawWalk_;
    std::vector<DrawCommand>& cmds = walk.commands;
    cmds.clear();
    Collector c{cmds, walk.childBounds, ++walk.frame};
    const Size ws = getWinSize();
    c.collect(running_.get(), Affine::identity(), 255, 0.f, {0, 0, ws.width, ws.height});
    // What was kept about nodes not drawn this frame goes (they may be gone).
    std::erase_if(walk.childBounds, [&](const auto& e) { return e.second.usedInFrame != walk.frame; });
    if (c.mixedZ)
      std::stable_sort(cmds.begin(), cmds.end(),
                       [](const DrawCommand& a, const DrawCommand& b) { return a.globalZ < b.globalZ; });
    for (const DrawCommand& cmd : cmds) {
      switch (cmd.kind) {
        case DrawCommand::Kind::PushClip: r->pushClip(cmd.clip); break;
        case DrawCommand::Kind::PopClip: r->popClip(); break;
        case DrawCommand::Kind::Draw: cmd.node->draw(*r, cmd.toWorld, cmd.opacity); break;
      }
    }
    if (running_->isTransition()) {
      const auto* t = static_cast<const TransitionFade*>(running_.get());
      const Color3B cover = t->coverColour();
      r->fillRect(Affine::identity(), ws, {cover.r, cover.g, cover.b, t->coverOpacity()});
    }
  }
  for (auto& [layer, overlay] : overlays_) overlay(*r);
  r->endFrame();
}

void Director::setOverlayDrawer(int layer, OverlayDrawer d) {
  pictureChanged();
  if (d)
    overlays_[layer] = std::move(d);
  else
    overlays_.erase(layer);
}

std::size_t Director::nodeCount() const { return running_ ? countNodes(running_.get()) : 0; }

}  // namespace eng
