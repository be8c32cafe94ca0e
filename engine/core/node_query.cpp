/*
 * Answers questions about nodes by walking the tree in draw order or climbing parent links. The
 * returned pointers are not retained, so they last only as long as the tree or another owner keeps
 * the nodes.
 */
#include "engine/core/node_query.h"

#include "engine/core/node.h"

namespace eng {

Node* findTopmostVisibleNamed(Node* root, const std::string& name) {
  Node* found = nullptr;
  if (!root) return nullptr;
  root->visitInDrawOrder([&](Node* n) {
    if (n->getName() == name && n->isVisibleInTree()) found = n;  // later in draw order = higher
  });
  return found;
}

std::vector<Node*> visibleNamedNodes(Node* root) {
  std::vector<Node*> out;
  if (!root) return out;
  root->visitInDrawOrder([&](Node* n) {
    if (!n->getName().empty() && n->isVisibleInTree()) out.push_back(n);
  });
  return out;
}

Rect worldRectOf(const Node* n) {
  const Size s = n->getContentSize();
  return n->nodeToWorldTransform().applyRect({0, 0, s.width, s.height});
}

// Tests just the centre, so a half-hidden node can still pass, and a centre exactly on a clip edge
// counts as inside. The node's own clip is not consulted.
bool isReachable(const Node* n) {
  const Rect r = worldRectOf(n);
  const Vec2 centre{r.minX() + r.size.width / 2, r.minY() + r.size.height / 2};
  for (const Node* p = n->getParent(); p; p = p->getParent()) {
    if (!p->clipsChildren()) continue;
    const Rect clip = p->nodeToWorldTransform().applyRect(p->clipRect());
    if (!clip.containsPoint(centre)) return false;
  }
  return true;
}

}  // namespace eng
