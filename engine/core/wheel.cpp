/*
 * Converts the pointer through the director on each call, storing nothing.
 */
#include "engine/core/wheel.h"

#include "engine/core/director.h"

namespace eng {

Vec2 Wheel::getLocation() const { return Director::getInstance()->viewToDesign(locationInView); }

}  // namespace eng
