#pragma once
// Scene: the root of a tree the director runs. Full window, anchor ignored like a layer.
#include "engine/core/node.h"

namespace eng {

class Scene : public Node {
 public:
  Scene();
  static Scene* create();
  [[nodiscard]] std::string className() const override { return "Scene"; }
  /// True for a transition wrapping two scenes.
  [[nodiscard]] virtual bool isTransition() const { return false; }
};

}  // namespace eng
