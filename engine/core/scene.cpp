/*
 * Sizes a scene once, from the director's window size at the moment of construction.
 */
#include "engine/core/scene.h"

#include "engine/core/director.h"

namespace eng {

Scene::Scene() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::getInstance()->getWinSize());
}

Scene* Scene::create() { return createAutoreleased<Scene>(); }

}  // namespace eng
