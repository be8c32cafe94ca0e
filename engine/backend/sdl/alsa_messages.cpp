#include "engine/backend/sdl/alsa_messages.h"

#if MARBLESORT_HAS_ALSA
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#endif

#include "engine/core/log.h"

namespace eng {

#if MARBLESORT_HAS_ALSA
namespace {
// SDL's device watcher calls this from its own thread, so the line goes straight to standard error (one
// write, whole) rather than through a log sink that may not expect a second thread.
void toLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  if (!logs(LogLevel::Debug)) return;
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  std::fprintf(stderr, "audio: ALSA %s:%d (%s): %s%s%s\n", file, line, function, text, err ? ": " : "",
               err ? snd_strerror(err) : "");
}
}  // namespace

void routeAlsaMessagesToLog() { snd_lib_error_set_handler(toLog); }
#else
void routeAlsaMessagesToLog() {}
#endif

}  // namespace eng
