#pragma once
// A headless run ends on SIGTERM, SIGINT or SIGHUP as a window ends when it is closed: the run stops at
// the next frame, writes what it was asked to (--record, --dump), and the platform takes its temporary
// folder with it. (A window gets the same from SDL, which turns these signals into its quit event.) A
// second signal ends the process at once. A reader of standard output that goes away makes the dump's
// write fail, reported as any failed write, rather than ending the process with its folder left behind.

/// Installs the handlers; call once, before the platform is made.
void catchStopSignals();
/// True once a stop signal has arrived.
[[nodiscard]] bool stopSignalled();
