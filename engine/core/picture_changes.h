#pragma once
// A count of the changes that may show on screen. Whatever a frame's picture is drawn from moves it on:
// a node's transform, visibility, opacity, colour, draw order, image or text, its children, a pressed
// button, particles that moved, the running scene, the overlays drawn over it. So a renderer that keeps
// its picture from frame to frame can tell, without walking the scene, that a frame whose count stands
// where the last drawn frame's stood would draw that same picture again.
//
// Moving the count on without need only costs a look at the frame (its draws are then compared with the
// last frame's, and nothing that did not change is drawn); a change that shows without moving it on would
// leave the old picture up. So anything a draw depends on says when it changes, here.
//
// The overlays drawn over the scene (ads, prompts) have a count of their own besides, so that a frame in
// which only a node moved can put the overlays' last draws down again without asking them to draw.
#include <cstdint>

namespace eng {

/// The count now; it only grows.
[[nodiscard]] std::uint64_t pictureChanges();
/// Something that shows may have changed.
void pictureChanged();

/// The overlays' count now; it only grows.
[[nodiscard]] std::uint64_t overlayChanges();
/// What an overlay draws may have changed (moves pictureChanges() on too).
void overlayChanged();

}  // namespace eng
