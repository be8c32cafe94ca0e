/*
 * Builds layers that take the director's window size at construction, (0, 0) without a view.
 */
#include "engine/core/layer.h"

#include "engine/core/director.h"

namespace eng {

Layer::Layer() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::getInstance()->getWinSize());
}

Layer* Layer::create() { return createAutoreleased<Layer>(); }

}  // namespace eng
