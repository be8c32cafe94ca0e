#include "engine/core/scene_walk.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/picture_changes.h"
#include "engine/core/renderer.h"

namespace eng {
namespace {

struct KeptSubtree;

struct DrawCommand {
  // BeginSpan .. EndSpan: a subtree whose draws the renderer keeps as a span; Repeat: one whose span of
  // the last frame is put down again; None: a span given up (its draws are sorted apart).
  enum class Kind : std::uint8_t { Draw, PushClip, PopClip, BeginSpan, EndSpan, Repeat, None } kind;
  Node* node;
  Affine toWorld;
  std::uint8_t opacity;
  float globalZ;
  Rect clip;
  KeptSubtree* kept = nullptr;  // BeginSpan, EndSpan, Repeat
};

// What the director keeps about a subtree it last drew as a span: what it was drawn through. While the
// subtree reports no change and is drawn through the same, it draws what it drew, and the renderer puts
// those draws down again instead.
struct KeptSubtree {
  std::uint64_t stamp = 0;  // the node's subtreeChanged()
  Affine parent;            // the parent's transform to the screen
  std::uint8_t opacity = 0;
  float inheritedZ = 0;
  Rect visible;
  float z = 0;  // the global z of every draw in it
  Renderer::Span span;
  bool worthRepeating = false;  // its span holds draws that would be drawn the same way again
  std::uint64_t usedInFrame = 0;

  [[nodiscard]] bool sameAs(const Node* n, const Affine& p, std::uint8_t op, float iz, const Rect& v) const {
    return stamp == n->subtreeChanged() && opacity == op && inheritedZ == iz && p.a == parent.a && p.b == parent.b &&
           p.c == parent.c && p.d == parent.d && p.tx == parent.tx && p.ty == parent.ty &&
           v.origin.x == visible.origin.x && v.origin.y == visible.origin.y && v.size.width == visible.size.width &&
           v.size.height == visible.size.height;
  }
};

// The global z of the commands a subtree added: whether they all share one.
struct ZOrders {
  bool any = false;
  bool mixed = false;
  float z = 0;
  void add(float v) {
    if (!any) {
      any = true;
      z = v;
    } else if (v != z) {
      mixed = true;
    }
  }
  void add(const ZOrders& o) {
    mixed = mixed || o.mixed;
    if (o.any) add(o.z);
  }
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
    std::uint64_t stamp;  // the child's subtreeChanged() when worked out
    KeptSubtree* kept;    // what is kept about the child, as found in frame keptFrame
    std::uint64_t keptFrame;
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
  // Only the children that changed are worked out again (one row of a long list moved: that row).
  void workOut(const Node* n) {
    const auto& kids = n->getChildren();
    if (entries.size() != kids.size())
      entries.resize(kids.size(), Entry{nullptr, 0, nullptr, 0, {}, false, false, false});
    for (std::size_t i = 0; i < kids.size(); ++i) {
      Node* k = kids[i];
      Entry& e = entries[i];
      if (e.child == k && e.stamp == k->subtreeChanged()) continue;
      SubtreeBounds b;
      b.add(k, k->nodeToParentTransform());
      e = {k, k->subtreeChanged(), nullptr, 0, b.bounds, b.some || b.anywhere, b.anywhere, k->getLocalZOrder() < 0};
    }
    stamp = n->descendantsChanged();
    children = n->getChildren().data();
    count = n->getChildren().size();
  }
};

constexpr std::size_t kManyChildren = 32;

// Walks the tree in draw order, leaving out what lies outside the screen or an enclosing clip before its
// draw is computed: a scroll view shows a few rows of a long list. Where the renderer keeps spans, each
// subtree is one, and a subtree that has not changed since it was drawn through the same is not walked.
struct Collector {
  std::vector<DrawCommand>& out;
  std::unordered_map<const Node*, ChildBounds>& childBounds;
  std::unordered_map<const Node*, KeptSubtree>* kept;  // null: the renderer keeps no spans
  std::uint64_t frame;
  std::uint64_t repeatable = 0;  // the frame whose spans the renderer can put down again
  bool mixedZ = false;           // some command has a global z other than the first's

  void add(const DrawCommand& c) {
    if (!out.empty() && c.globalZ != out.front().globalZ) mixedZ = true;
    out.push_back(c);
  }

  ZOrders collect(Node* n, const Affine& parent, std::uint8_t parentOpacity, float inheritedZ, const Rect& visible,
                  bool mayRepeat = true) {
    if (!n->isVisible()) return {};
    KeptSubtree* k = keptFor(n);
    if (mayRepeat && repeats(n, k, parent, parentOpacity, inheritedZ, visible)) return repeat(n, *k, parent, visible);
    return walk(n, k, parent, parentOpacity, inheritedZ, visible);
  }

  [[nodiscard]] KeptSubtree* keptFor(const Node* n) const {
    if (!kept) return nullptr;
    KeptSubtree* k = &(*kept)[n];
    k->usedInFrame = frame;
    return k;
  }

  // A row of a long list keeps where its entry is: found in the last frame, it is still there (an
  // entry goes only after many frames unused).
  [[nodiscard]] KeptSubtree* keptFor(ChildBounds::Entry& e) const {
    if (!kept) return nullptr;
    if (!e.kept || e.keptFrame + 1 < frame) e.kept = keptFor(e.child);
    e.kept->usedInFrame = frame;
    e.keptFrame = frame;
    return e.kept;
  }

  // A subtree drawn last frame through the same, unchanged since: it draws (and culls) as it did then.
  [[nodiscard]] bool repeats(const Node* n, const KeptSubtree* k, const Affine& parent, std::uint8_t parentOpacity,
                             float inheritedZ, const Rect& visible) const {
    return k && k->span && k->span.frame == repeatable && k->worthRepeating &&
           k->sameAs(n, parent, parentOpacity, inheritedZ, visible);
  }

  ZOrders repeat(Node* n, KeptSubtree& k, const Affine& parent, const Rect& visible) {
    add({DrawCommand::Kind::Repeat, n, parent, k.opacity, k.z, visible, &k});
    ZOrders zs;
    zs.add(k.z);
    return zs;
  }

  ZOrders walk(Node* n, KeptSubtree* k, const Affine& parent, std::uint8_t parentOpacity, float inheritedZ,
               const Rect& visible) {
    const Affine m = parent * n->nodeToParentTransform();
    const bool outside = drawsOutside(n, m, visible);
    const bool many = n->getChildren().size() >= kManyChildren;
    if (outside && !many && childrenOutside(n, m, visible)) {
      if (k) {
        *k = KeptSubtree{};  // nothing of it is drawn now
        k->usedInFrame = frame;
      }
      return {};
    }
    const auto op = static_cast<std::uint8_t>((static_cast<unsigned>(parentOpacity) * n->getOpacity() + 127) / 255);
    const float z = n->getGlobalZOrder() != 0.f ? n->getGlobalZOrder() : inheritedZ;
    const std::size_t begin = out.size();
    if (k) {
      *k = {n->subtreeChanged(), parent, parentOpacity, inheritedZ, visible, z, {}, false, frame};
      add({DrawCommand::Kind::BeginSpan, n, parent, parentOpacity, z, visible, k});
    }
    ZOrders zs;
    const bool clip = n->clipsChildren();
    Rect inner = visible;
    if (clip) {
      const Rect c = m.applyRect(n->clipRect());
      add({DrawCommand::Kind::PushClip, n, m, op, z, c});
      zs.add(z);
      inner = intersection(visible, c);
    }
    n->sortChildren();
    if (many)
      zs.add(collectMany(n, m, op, z, inner, !outside));
    else
      zs.add(collectChildren(n, m, op, z, inner, !outside));
    if (clip) add({DrawCommand::Kind::PopClip, n, m, op, z, {}});
    if (k) endSpan(*k, begin, zs);
    return zs;
  }

  // A span's draws must stay together when the frame is sorted by global z: all of one z.
  void endSpan(KeptSubtree& k, std::size_t begin, const ZOrders& zs) {
    if (zs.mixed) {
      out[begin].kind = DrawCommand::Kind::None;
      return;
    }
    if (zs.any) k.z = out[begin].globalZ = zs.z;
    add({DrawCommand::Kind::EndSpan, out[begin].node, {}, 0, k.z, {}, &k});
  }

  ZOrders collectChildren(Node* n, const Affine& m, std::uint8_t op, float z, const Rect& inner, bool drawSelf) {
    const auto& kids = n->getChildren();
    ZOrders zs;
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) zs.add(collect(kids[i], m, op, z, inner));
    if (drawSelf) {
      add({DrawCommand::Kind::Draw, n, m, op, z, {}});
      zs.add(z);
    }
    for (; i < kids.size(); ++i) zs.add(collect(kids[i], m, op, z, inner));
    return zs;
  }

  ZOrders collectMany(Node* n, const Affine& m, std::uint8_t op, float z, const Rect& inner, bool drawSelf) {
    ChildBounds& cb = childBounds[n];
    if (!cb.current(n)) cb.workOut(n);
    cb.usedInFrame = frame;
    ZOrders zs;
    std::size_t i = 0;
    const auto visit = [&](ChildBounds::Entry& e) {
      if (!e.shows) return;
      if (!kept) {
        if (e.anywhere || overlaps(through(m, e.bounds), inner)) zs.add(collect(e.child, m, op, z, inner));
        return;
      }
      // A row kept from the last frame is put down again before its bounds are even looked at.
      if (!e.child->isVisible()) return;
      KeptSubtree* k = keptFor(e);
      if (repeats(e.child, k, m, op, z, inner))
        zs.add(repeat(e.child, *k, m, inner));
      else if (e.anywhere || overlaps(through(m, e.bounds), inner))
        zs.add(walk(e.child, k, m, op, z, inner));
    };
    for (; i < cb.entries.size() && cb.entries[i].beforeParent; ++i) visit(cb.entries[i]);
    if (drawSelf) {
      add({DrawCommand::Kind::Draw, n, m, op, z, {}});
      zs.add(z);
    }
    for (; i < cb.entries.size(); ++i) visit(cb.entries[i]);
    return zs;
  }
};

// Issues a frame's commands (sorted) to the renderer. A span the renderer cannot put down again after all
// is walked and drawn in its place, the draws of one z all.
struct Issuer {
  Renderer& r;
  std::unordered_map<const Node*, ChildBounds>& childBounds;
  std::unordered_map<const Node*, KeptSubtree>* kept;
  std::uint64_t frame;

  // In `order` when one is given (the frame sorted by global z), else as they are.
  void issue(const std::vector<DrawCommand>& cmds, const std::vector<std::uint32_t>& order = {}) {
    for (std::size_t i = 0; i < cmds.size(); ++i) {
      const DrawCommand& cmd = cmds[order.empty() ? i : order[i]];
      switch (cmd.kind) {
        case DrawCommand::Kind::PushClip: r.pushClip(cmd.clip); break;
        case DrawCommand::Kind::PopClip: r.popClip(); break;
        case DrawCommand::Kind::Draw: cmd.node->draw(r, cmd.toWorld, cmd.opacity); break;
        case DrawCommand::Kind::BeginSpan: cmd.kept->span = r.beginSpan(); break;
        case DrawCommand::Kind::EndSpan: cmd.kept->worthRepeating = r.endSpan(cmd.kept->span); break;
        case DrawCommand::Kind::Repeat: repeat(cmd); break;
        case DrawCommand::Kind::None: break;
      }
    }
  }

  void repeat(const DrawCommand& cmd) {
    KeptSubtree& k = *cmd.kept;
    if (const Renderer::Span s = r.repeatSpan(k.span)) {
      k.span = s;
      return;
    }
    std::vector<DrawCommand> again;
    Collector c{again, childBounds, kept, frame, 0};  // nothing of it can be put down again
    const KeptSubtree was = k;
    c.collect(cmd.node, was.parent, was.opacity, was.inheritedZ, was.visible, false);
    issue(again);
  }
};

// The order of the commands by global z, keeping their order within one z. A frame has few global z's (the
// scene's, and one or two put over everything): one pass a z is cheaper than a general sort.
void orderByGlobalZ(const std::vector<DrawCommand>& cmds, std::vector<std::uint32_t>& order) {
  order.resize(cmds.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto byZ = [&](std::uint32_t a, std::uint32_t b) { return cmds[a].globalZ < cmds[b].globalZ; };
  constexpr std::size_t kFewZ = 4;
  float zs[kFewZ];
  std::size_t n = 0;
  for (const DrawCommand& c : cmds) {
    if (std::find(zs, zs + n, c.globalZ) != zs + n) continue;
    if (n == kFewZ) {
      std::stable_sort(order.begin(), order.end(), byZ);
      return;
    }
    zs[n++] = c.globalZ;
  }
  for (std::size_t i = 1; i < n; ++i)  // a handful: sorted by insertion
    for (std::size_t j = i; j > 0 && zs[j] < zs[j - 1]; --j) std::swap(zs[j], zs[j - 1]);
  std::size_t at = 0;
  for (std::size_t k = 0; k < n; ++k)
    for (std::uint32_t i = 0; i < cmds.size(); ++i)
      if (cmds[i].globalZ == zs[k]) order[at++] = i;
}

// What an overlay drew as a span, at which overlay count.
struct KeptOverlay {
  std::uint64_t stamp = 0;
  Renderer::Span span;
  bool worthRepeating = false;
};

}  // namespace

struct SceneWalk::Kept {
  std::vector<DrawCommand> commands;
  std::vector<std::uint32_t> order;  // the order to issue them in, when not as they are
  std::unordered_map<const Node*, ChildBounds> childBounds;
  std::unordered_map<const Node*, KeptSubtree> kept;
  std::map<int, KeptOverlay> overlays;
  std::uint64_t frame = 0;
  bool spans = false;            // the renderer keeps this frame's draws as spans
  std::uint64_t repeatable = 0;  // the frame whose spans it can put down again
};

namespace {
// Frames between two clear-outs of what is kept about subtrees no longer walked (they may be gone).
constexpr std::uint64_t kKeptFrames = 64;

// An overlay that did not change since its span was drawn is put down again; else it draws.
void drawOverlay(Renderer& r, const SceneWalk::OverlayDrawer& draw, KeptOverlay* kept) {
  if (!kept) {
    draw(r);
    return;
  }
  const std::uint64_t now = overlayChanges();
  if (kept->worthRepeating && kept->stamp == now && kept->span && kept->span.frame == r.repeatableFrame())
    if (const Renderer::Span s = r.repeatSpan(kept->span)) {
      kept->span = s;
      return;
    }
  kept->stamp = now;
  kept->span = r.beginSpan();
  draw(r);
  kept->worthRepeating = r.endSpan(kept->span);
}
}  // namespace

SceneWalk::SceneWalk() : kept_(std::make_unique<Kept>()) {}

SceneWalk::~SceneWalk() = default;

void SceneWalk::beginFrame(const Renderer& r) {
  Kept& k = *kept_;
  ++k.frame;
  k.spans = r.keepsSpans();
  k.repeatable = k.spans ? r.repeatableFrame() : 0;
}

void SceneWalk::drawTree(Renderer& r, Node* root, Size screen) {
  Kept& k = *kept_;
  auto* kept = k.spans ? &k.kept : nullptr;
  std::vector<DrawCommand>& cmds = k.commands;
  cmds.clear();
  Collector c{cmds, k.childBounds, kept, k.frame, k.repeatable};
  c.collect(root, Affine::identity(), 255, 0.f, {0, 0, screen.width, screen.height});
  // What was kept about nodes not drawn this frame goes (they may be gone).
  std::erase_if(k.childBounds, [&](const auto& e) { return e.second.usedInFrame != k.frame; });
  if (kept && k.frame % kKeptFrames == 0)
    std::erase_if(k.kept, [&](const auto& e) { return e.second.usedInFrame + kKeptFrames < k.frame; });
  k.order.clear();
  if (c.mixedZ) orderByGlobalZ(cmds, k.order);
  Issuer{r, k.childBounds, kept, k.frame}.issue(cmds, k.order);
}

void SceneWalk::drawOverlays(Renderer& r, const std::map<int, OverlayDrawer>& overlays) {
  for (const auto& [layer, overlay] : overlays)
    drawOverlay(r, overlay, kept_->spans ? &kept_->overlays[layer] : nullptr);
}

}  // namespace eng
