#pragma once
// A short-lived notice in the game's own look: a dark plate over the running screen, above everything
// (the ad cover included), with a title and, when there is one, a second, smaller line; it takes no touch
// and goes by itself. Used to tell the player that progress can't be saved, or that a board can't be won.
#include <string>

namespace notice_plate {

/// Shows the plate named `name` for `seconds`, in place of one of that name still up. At launch or in a
/// fade there is no screen to show it on: it comes on the next frame that has one.
void show(const std::string& name, const std::string& title, const std::string& detail, double seconds);

}  // namespace notice_plate
