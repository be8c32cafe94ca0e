#pragma once
// ALSA prints its complaints straight to standard error ("ALSA lib ... cannot find card '0'"), eight lines
// or so on a machine without a sound card, while SDL looks for a device. Those lines say nothing a player
// can act on, and the audio's own one-line warning already says there is no sound; routed here, they
// become debug lines, seen with --verbose. Where the build has no ALSA (a browser), this does nothing.
namespace eng {

/// From now on ALSA's messages are written only when debug lines are logged (idempotent).
void routeAlsaMessagesToLog();

}  // namespace eng
