#pragma once
// How a frame's picture is put to a renderer: the running scene walked in draw order, leaving out what
// cannot show (off the screen, outside an enclosing clip) before its draw is computed, sorted by global
// z, then the overlays. Where the renderer keeps a frame's draws as spans (a window drawn only where it
// changed), each subtree and each overlay is one, and one that did not change since the last frame (the
// node's subtreeChanged() stamp and what it is drawn through; an overlay's overlayChanges() count) is
// neither walked nor asked to draw: the renderer puts its span of the last frame down again.
//
// What it works out is kept from frame to frame (long lists' bounds, the subtrees' spans), by node; a node
// it keeps something about is never touched unless it is in the tree it is given.
#include <functional>
#include <map>
#include <memory>

#include "engine/core/math.h"

namespace eng {

class Node;
class Renderer;

class SceneWalk {
 public:
  using OverlayDrawer = std::function<void(Renderer&)>;

  SceneWalk();
  ~SceneWalk();
  SceneWalk(const SceneWalk&) = delete;
  SceneWalk& operator=(const SceneWalk&) = delete;

  /// A frame starts, the renderer's beginFrame called.
  void beginFrame(const Renderer& r);
  /// Draws the tree under `root` into r, on a screen of `screen` design units.
  void drawTree(Renderer& r, Node* root, Size screen);
  /// Draws the overlays over it, lowest layer first.
  void drawOverlays(Renderer& r, const std::map<int, OverlayDrawer>& overlays);

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
};

}  // namespace eng
