/*
 * Stored points stay in view coordinates; each getter converts its own through the director on
 * every call.
 */
#include "engine/core/touch.h"

#include "engine/core/director.h"

namespace eng {

Vec2 Touch::getLocation() const { return Director::getInstance()->viewToDesign(cur_); }
Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->viewToDesign(prev_); }
Vec2 Touch::getStartLocation() const { return Director::getInstance()->viewToDesign(start_); }

}  // namespace eng
