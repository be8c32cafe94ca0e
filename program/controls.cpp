/*
 * Turns a control's name into a window point: the ad's close control comes from the network's
 * rectangle, any other name from a search of the running scene, and both centres go through the
 * view's design-to-window conversion. `why` is written only on failure.
 */
#include "program/controls.h"

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/node_query.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "platform/desktop/sim_ad_network.h"

namespace {
eng::Vec2 centre(const eng::Rect& r) { return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2}; }
}  // namespace

std::optional<eng::Vec2> controlCentreInWindow(const std::string& name, const SimAdNetwork* ads, std::string& why) {
  eng::Director* d = eng::Director::getInstance();
  eng::View* v = d->view();
  if (!v) {
    why = "no window";
    return std::nullopt;
  }
  if (name == "ad:close") {
    // A null `ads` ends the same way as no full-screen ad being up: nullopt, with `why` set.
    const auto r = ads ? ads->closeControlRect() : std::nullopt;
    if (!r) {
      why = "control 'ad:close' is not on screen";
      return std::nullopt;
    }
    return v->designToWindow(centre(*r));
  }
  eng::Node* n = eng::findTopmostVisibleNamed(d->getRunningScene(), name);
  if (!n) {
    why = "control '" + name + "' is not visible";
    return std::nullopt;
  }
  if (!eng::isReachable(n)) {
    why = "control '" + name + "' is not reachable (outside its scroll view)";
    return std::nullopt;
  }
  return v->designToWindow(centre(eng::worldRectOf(n)));
}
