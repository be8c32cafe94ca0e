/*
 * Holds the running scene and at most one pending scene, and swaps them after the scheduler's
 * update and before drawing. replaceScene records the request; applyPendingScene then exits the
 * old scene and enters the new one, while a transition is handed the outgoing scene through begin.
 * Scene and overlay changes are reported as they happen, because drawScene returns early when the
 * renderer already shows the current picture.
 */
#include "engine/core/director.h"

#include <algorithm>

#include "engine/core/picture_changes.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/core/scene_walk.h"
#include "engine/core/transition.h"

namespace eng {
namespace {
Director* g_director = nullptr;

std::size_t countNodes(Node* n) {
  std::size_t c = 1;
  for (Node* k : n->getChildren()) c += countNodes(k);
  return c;
}
}  // namespace

Director::Director() : walk_(std::make_unique<SceneWalk>()) {}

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
  // Stored before onEnter, so a replaceScene call made from there becomes pending instead of
  // running at once.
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
  // The last request before the swap wins; an earlier one is dropped without being entered.
  pending_ = RefPtr<Scene>(s);
}

void Director::applyPendingScene() {
  if (!pending_) return;
  RefPtr<Scene> next = std::move(pending_);
  RefPtr<Scene> old = running_;
  pictureChanged();
  // Moves and ends of a touch begun in the old scene are ignored from here until a new touch
  // begins.
  dispatcher_.resetTouchState();
  if (next->isTransition()) {
    auto* t = static_cast<TransitionFade*>(next.get());
    Scene* outgoing = old.get();
    // A fade that starts while another runs takes over from where that one was heading.
    if (old && old->isTransition()) {
      auto* prev = static_cast<TransitionFade*>(old.get());
      // If a fade from A to B is cut short by a fade to C, outgoing becomes B. This reference
      // keeps B alive across the old fade's exit.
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
  // A running scene replaced by itself is neither exited nor entered again.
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
  // Advanced after the scheduler, so with dt 0.5 at time 2.0 its callbacks still read 2.0, while
  // drawing gets 2.5.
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
  walk_->beginFrame(*r);
  if (running_) {
    const Size ws = getWinSize();
    walk_->drawTree(*r, running_.get(), ws);
    if (running_->isTransition()) {
      const auto* t = static_cast<const TransitionFade*>(running_.get());
      const Color3B cover = t->coverColour();
      // The cover hides the whole scene but stays below the overlays, which are drawn after it.
      r->fillRect(Affine::identity(), ws, {cover.r, cover.g, cover.b, t->coverOpacity()});
    }
  }
  walk_->drawOverlays(*r, overlays_);
  r->endFrame();
}

void Director::setOverlayDrawer(int layer, OverlayDrawer d) {
  overlayChanged();
  if (d)
    overlays_[layer] = std::move(d);
  else
    overlays_.erase(layer);
}

std::size_t Director::nodeCount() const { return running_ ? countNodes(running_.get()) : 0; }

}  // namespace eng
