/*
 * Filters lines by level and hands those that pass to the installed sink, or to stderr when there
 * is none. The printf-style functions format through one shared helper and end in logLine, so the
 * level and sink, both process-wide state, apply to them alike.
 */
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>

namespace eng {
namespace {
// A function-local static is built on first use, so logging works even during static
// initialisation elsewhere.
LogSink& sink() {
  static LogSink s;
  return s;
}

LogLevel& threshold() {
  static LogLevel level = LogLevel::Info;
  return level;
}

std::string vformat(const char* fmt, va_list args) {
  // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
  // writing pass.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  return out;
}

void vlog(LogLevel level, const char* fmt, va_list args) {
  // Checked before formatting, so a dropped line costs no string.
  if (!logs(level)) return;
  logLine(level, vformat(fmt, args));
}
}  // namespace

// Levels grow with detail: at Info (2), Warning (1) passes and Debug (3) does not.
bool logs(LogLevel level) { return static_cast<int>(level) <= static_cast<int>(threshold()); }

LogLevel setLogLevel(LogLevel level) {
  const LogLevel old = threshold();
  threshold() = level;
  return old;
}

LogLevel logLevel() { return threshold(); }

void logLine(std::string_view line) { logLine(LogLevel::Info, line); }

void logLine(LogLevel level, std::string_view line) {
  if (!logs(level)) return;
  if (sink()) {
    sink()(line);
    return;
  }
  // A string_view need not end in a null, hence the explicit length.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void logf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vlog(LogLevel::Info, fmt, args);
  va_end(args);
}

void logErrorf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vlog(LogLevel::Error, fmt, args);
  va_end(args);
}

void logWarningf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vlog(LogLevel::Warning, fmt, args);
  va_end(args);
}

void logDebugf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vlog(LogLevel::Debug, fmt, args);
  va_end(args);
}

LogSink setLogSink(LogSink s) {
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

std::string strformat(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = vformat(fmt, args);
  va_end(args);
  return s;
}

}  // namespace eng
