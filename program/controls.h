#pragma once
// Named controls for automation: where the top-most visible control of a name is on the window, or why it
// can't be tapped (not on screen, hidden, outside its scroll view).
#include <optional>
#include <string>

#include "engine/core/math.h"

class SimAdNetwork;

/// The window-pixel centre of the control, or nullopt with `why` filled in. "ad:close" is the simulated
/// network's close control.
[[nodiscard]] std::optional<eng::Vec2> controlCentreInWindow(const std::string& name, const SimAdNetwork* ads,
                                                             std::string& why);
