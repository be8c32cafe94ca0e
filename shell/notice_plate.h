#pragma once
// A short-lived notice in the game's own look: a dark plate over the running screen, above everything
// (the ad cover included), with a title and, when there is one, a second, smaller line; it takes no touch
// and goes by itself. Used to tell the player that progress can't be saved, or that a board can't be won.
#include <string>

namespace notice_plate {

/// Design units of the plate's lower edge by default: under the header, over the board's top row.
inline constexpr float kUnderTheHeader = 800;
/// Design units of the plate's lower edge that leave the header's buttons (undo, replay) in sight.
inline constexpr float kClearOfTheButtons = 740;

/// Shows the plate named `name` for `seconds`, its lower edge at `bottom`, in place of one of that name
/// still up. At launch or in a fade there is no screen to show it on: it comes on the next frame that has
/// one.
void show(const std::string& name, const std::string& title, const std::string& detail, double seconds,
          float bottom = kUnderTheHeader);

}  // namespace notice_plate
