#pragma once
// The engine log: one line per call, to stderr by default. Tests and the state dump install a sink to
// capture lines; the game writes a handful of fixed lines here (button clicks, screenshot paths).
//
// Every line has a level: errors (something the player or a script should know went wrong), warnings
// (something is missing or was corrected, and the game plays on: no sound device, a saved value out of
// range), info (the game's fixed lines, the stand-ins' notes, what was saved where) and debug (what a
// person chasing a fault wants: the folders in use, each replayed event). The level set with setLogLevel
// says how much reaches the sink; more detailed lines are dropped before it. The engine lets info through
// until told otherwise; the program shows warnings and errors by default, --quiet keeps errors only and
// --verbose keeps everything.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Error, Warning, Info, Debug };

using LogSink = std::function<void(std::string_view line)>;

/// Writes one info line (no trailing newline needed) to the current sink.
void logLine(std::string_view line);
/// Writes one line of `level`, when the log level lets it through.
void logLine(LogLevel level, std::string_view line);

/// printf-style convenience over logLine: info, error, warning and debug lines.
void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logErrorf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logWarningf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logDebugf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// The most detailed level that reaches the sink (Info until set); returns the previous one.
LogLevel setLogLevel(LogLevel level);
[[nodiscard]] LogLevel logLevel();
/// True when a line of `level` would reach the sink (lets a caller skip building a costly line).
[[nodiscard]] bool logs(LogLevel level);

/// Replaces the sink; an empty function restores stderr. Returns the previous sink.
LogSink setLogSink(LogSink sink);

/// printf-style formatting into a std::string.
std::string strformat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace eng
