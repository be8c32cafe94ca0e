#include "program/marblesort/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace {
volatile std::sig_atomic_t g_signalled = 0;

extern "C" void onStopSignal(int sig) {
  g_signalled = 1;
  std::signal(sig, SIG_DFL);  // asked twice: no more waiting for the frame
}
}  // namespace

void catchStopSignals() {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, onStopSignal);
  std::signal(SIGPIPE, SIG_IGN);
}

bool stopSignalled() { return g_signalled != 0; }
