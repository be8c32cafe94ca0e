#pragma once
// Look-ups over the running tree for automation: named controls (replays, tests, dumps) and where they
// are on screen. "Top-most" is the reverse of draw order; "reachable" means inside every clipping ancestor.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Node;

/// The top-most node named `name` that is visible in the tree, or nullptr (reports nothing).
[[nodiscard]] Node* findTopmostVisibleNamed(Node* root, const std::string& name);
/// Every visible named node, in draw order.
[[nodiscard]] std::vector<Node*> visibleNamedNodes(Node* root);
/// The node's content rectangle in design units (axis-aligned bounds).
[[nodiscard]] Rect worldRectOf(const Node* n);
/// True when the node's centre lies inside the clip rectangle of every clipping ancestor.
[[nodiscard]] bool isReachable(const Node* n);

}  // namespace eng
