#include "engine/core/event_dispatcher.h"

#include <algorithm>

#include "engine/core/keys.h"
#include "engine/core/layer.h"
#include "engine/core/node.h"

namespace eng {
namespace {

template <class Listener>
struct Found {
  RefPtr<Node> node;
  std::shared_ptr<Listener> listener;
};

// The listeners of running nodes that `of` gives, top-most first: the reverse of draw order, with the
// global z-order sorting first as it does for drawing.
template <class Listener, class Of>
std::vector<Found<Listener>> listenersTopFirst(Node* root, Of of) {
  struct Item {
    Found<Listener> f;
    float globalZ;
    std::size_t order;
  };
  std::vector<Item> items;
  std::size_t order = 0;
  root->visitInDrawOrder([&](Node* n) {
    ++order;
    if (!n->isRunning()) return;
    for (auto& l : of(n)) items.push_back({{RefPtr<Node>(n), l}, n->getGlobalZOrder(), order});
  });
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.globalZ != b.globalZ) return a.globalZ > b.globalZ;
    return a.order > b.order;
  });
  std::vector<Found<Listener>> out;
  out.reserve(items.size());
  for (auto& i : items) out.push_back(std::move(i.f));
  return out;
}

}  // namespace

void EventDispatcher::queueTouch(TouchPhase phase, Vec2 inView) {
  queue_.push_back({Queued::Kind::Touch, phase, inView, 0, 0});
}

void EventDispatcher::queueKeyReleased(int keyCode) {
  queue_.push_back({Queued::Kind::Key, TouchPhase::Began, {}, keyCode, 0});
}

void EventDispatcher::queueWheel(Vec2 inView, float notches) {
  queue_.push_back({Queued::Kind::Wheel, TouchPhase::Began, inView, 0, notches});
}

void EventDispatcher::deliverQueued(Node* root) {
  std::vector<Queued> q;
  q.swap(queue_);
  for (const Queued& e : q) {
    switch (e.kind) {
      case Queued::Kind::Touch: dispatchTouch(root, e.phase, e.inView); break;
      case Queued::Kind::Key: dispatchKeyReleased(root, e.keyCode); break;
      case Queued::Kind::Wheel: dispatchWheel(root, {e.inView, e.notches}); break;
    }
  }
}

void EventDispatcher::resetTouchState() {
  touch_.reset();
  claimers_.clear();
}

void EventDispatcher::dispatchTouch(Node* root, TouchPhase phase, Vec2 inView) {
  if (phase == TouchPhase::Began) {
    // A new touch starts afresh; whatever claimed the last one has lost it.
    touch_.emplace(0, inView);
    claimers_.clear();
  } else {
    if (!touch_) return;
    touch_->moveTo(inView);
  }
  if (!enabled_ || !root) {
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) resetTouchState();
    return;
  }
  Event ev;
  if (phase == TouchPhase::Began) {
    const auto touchListeners = [](Node * n) -> const auto& { return n->touchListeners(); };
    for (auto& f : listenersTopFirst<TouchListener>(root, touchListeners)) {
      if (!f.listener->enabled || !f.node->isRunning() || !f.listener->onTouchBegan) continue;
      if (f.listener->onTouchBegan(*touch_, ev)) {
        claimers_.emplace_back(f.listener, f.node.get());
        if (f.listener->swallowTouches) break;
      }
    }
    return;
  }
  // Moves and ends go to the claimers, in the order they claimed.
  Touch t = *touch_;
  auto claimers = claimers_;
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) resetTouchState();
  for (auto& [weak, owner] : claimers) {
    auto l = weak.lock();
    if (!l || !owner->isRunning() || !l->enabled) continue;
    RefPtr<Node> keep(owner);
    switch (phase) {
      case TouchPhase::Moved:
        if (l->onTouchMoved) l->onTouchMoved(t, ev);
        break;
      case TouchPhase::Ended:
        if (l->onTouchEnded) l->onTouchEnded(t, ev);
        break;
      case TouchPhase::Cancelled:
        if (l->onTouchCancelled) l->onTouchCancelled(t, ev);
        break;
      case TouchPhase::Began: break;
    }
  }
}

void EventDispatcher::dispatchKeyReleased(Node* root, int keyCode) {
  if (!enabled_ || !root) return;
  std::vector<RefPtr<Layer>> layers;
  root->visitInDrawOrder([&](Node* n) {
    if (auto* l = dynamic_cast<Layer*>(n); l && l->isRunning()) layers.emplace_back(l);
  });
  Event ev;
  // Top-most first; each listener's switch is read when its turn comes, so a popup that switches off a
  // listener below it keeps the key from that one. The global switch is read once per event.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    Layer* l = it->get();
    if (l->isKeypadEnabled() && l->isRunning()) l->onKeyReleased(keyCode, &ev);
  }
  // A layer's handler may have switched input off (a screen's lock): what is off now hears nothing more.
  if (!enabled_) return;
  const auto keyListeners = [](Node * n) -> const auto& { return n->keyListeners(); };
  for (auto& f : listenersTopFirst<KeyListener>(root, keyListeners)) {
    if (!f.listener->enabled || !f.node->isRunning() || !f.listener->onKeyReleased) continue;
    if (f.listener->onKeyReleased(keyCode)) return;
  }
}

bool EventDispatcher::dispatchWheel(Node* root, const Wheel& wheel) {
  if (!root) return false;
  const auto wheelListeners = [](Node * n) -> const auto& { return n->wheelListeners(); };
  for (auto& f : listenersTopFirst<WheelListener>(root, wheelListeners)) {
    // An earlier listener's scroll may have taken this one's node out of the tree.
    if (!f.listener->enabled || !f.node->isRunning() || !f.listener->onWheel) continue;
    if (f.listener->onWheel(wheel)) return true;
  }
  return false;
}

}  // namespace eng
