#pragma once
// The engine log: one line per call, to stderr by default. Tests and the state dump install a sink to
// capture lines; the game writes a handful of fixed lines here (button clicks, screenshot paths).
#include <functional>
#include <string>
#include <string_view>

namespace eng {

using LogSink = std::function<void(std::string_view line)>;

/// Writes one line (no trailing newline needed) to the current sink.
void logLine(std::string_view line);

/// printf-style convenience over logLine.
void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// Replaces the sink; an empty function restores stderr. Returns the previous sink.
LogSink setLogSink(LogSink sink);

/// printf-style formatting into a std::string.
std::string strformat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace eng
