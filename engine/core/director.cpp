#include "engine/core/director.h"

#include <algorithm>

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

void collect(Node* n, const Affine& parent, std::uint8_t parentOpacity, float inheritedZ, std::vector<DrawCommand>& out) {
  if (!n->isVisible()) return;
  const Affine m = parent * n->nodeToParentTransform();
  const auto op = static_cast<std::uint8_t>((static_cast<unsigned>(parentOpacity) * n->getOpacity() + 127) / 255);
  const float z = n->getGlobalZOrder() != 0.f ? n->getGlobalZOrder() : inheritedZ;
  const bool clip = n->clipsChildren();
  if (clip) out.push_back({DrawCommand::Kind::PushClip, n, m, op, z, m.applyRect(n->clipRect())});
  n->sortChildren();
  const auto& kids = n->getChildren();
  std::size_t i = 0;
  for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(kids[i], m, op, z, out);
  out.push_back({DrawCommand::Kind::Draw, n, m, op, z, {}});
  for (; i < kids.size(); ++i) collect(kids[i], m, op, z, out);
  if (clip) out.push_back({DrawCommand::Kind::PopClip, n, m, op, z, {}});
}

std::size_t countNodes(Node* n) {
  std::size_t c = 1;
  for (Node* k : n->getChildren()) c += countNodes(k);
  return c;
}
}  // namespace

Director::Director() = default;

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

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size{}; }

Vec2 Director::convertToGL(Vec2 inView) const { return {inView.x, getWinSize().height - inView.y}; }
Vec2 Director::convertToUI(Vec2 gl) const { return {gl.x, getWinSize().height - gl.y}; }

void Director::runWithScene(Scene* s) {
  if (!s) return;
  if (running_) {
    replaceScene(s);
    return;
  }
  running_ = RefPtr<Scene>(s);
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

bool Director::mainLoop(double dt) {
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
  r->beginFrame();
  if (running_) {
    std::vector<DrawCommand> cmds;
    collect(running_.get(), Affine::identity(), 255, 0.f, cmds);
    std::stable_sort(cmds.begin(), cmds.end(), [](const DrawCommand& a, const DrawCommand& b) { return a.globalZ < b.globalZ; });
    for (const DrawCommand& c : cmds) {
      switch (c.kind) {
        case DrawCommand::Kind::PushClip: r->pushClip(c.clip); break;
        case DrawCommand::Kind::PopClip: r->popClip(); break;
        case DrawCommand::Kind::Draw: c.node->draw(*r, c.toWorld, c.opacity); break;
      }
    }
    if (running_->isTransition()) {
      const auto* t = static_cast<const TransitionFade*>(running_.get());
      const Size ws = getWinSize();
      const Color3B c = t->coverColour();
      r->fillRect(Affine::identity(), ws, {c.r, c.g, c.b, t->coverOpacity()});
    }
  }
  for (auto& [layer, overlay] : overlays_) overlay(*r);
  r->endFrame();
}

void Director::setOverlayDrawer(int layer, OverlayDrawer d) {
  if (d)
    overlays_[layer] = std::move(d);
  else
    overlays_.erase(layer);
}

std::size_t Director::nodeCount() const { return running_ ? countNodes(running_.get()) : 0; }

}  // namespace eng
