#pragma once
// The replay format: one timed event per line, `#` starts a comment, times in seconds of the session's
// clock since launch (session_clock.h: game time, except that it runs on while the game is in the
// background). Events at the same time keep their file order.
//   at 1.5 tap 384 600          press and release at window pixel (x, y), origin top left
//   at 1.5 tap @play            the same at the centre of the named control
//   at 2.0 drag 384 800 384 300 0.3
//   at 2.5 press 10 20 / move 12 40 / release 12 40   single touch phases (what --record writes)
//   at 3.0 key back             the back key; any key by SDL's name for it: key Return, key space, key Left,
//                               key Tab, key Shift+Tab, key h (keys.h)
//   at 3.0 pad a                a gamepad button by SDL's name for it: a, b, y, start, dpleft, ...
//   at 4.0 ad reward | ad close
//   at 4.5 background | foreground
//   at 5.0 dump state.json | shot frame.png
//   at 9.0 end
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// Positions lie within this many pixels of the window's corner either way: a tap beside the window is
/// fine, one at 1e38 would become an infinity on its way into design units.
inline constexpr int kMaxReplayCoordinate = 100000;
/// The longest line, in bytes before its LF: an event is a few dozen bytes, and a file name after `dump` or
/// `shot` fits the system's path limit. A reader stops at the first longer line.
inline constexpr std::size_t kMaxReplayLineBytes = 4096;

struct ReplayEvent {
  enum class Kind {
    Tap,
    TapControl,
    Drag,
    Press,
    Move,
    Release,
    Key,
    Pad,
    AdReward,
    AdClose,
    Background,
    Foreground,
    Dump,
    Shot,
    End
  };
  Kind kind = Kind::End;
  double time = 0;
  int line = 0;
  float x = 0, y = 0, x2 = 0, y2 = 0;
  double seconds = 0;
  int code = 0;      // Key: the engine's key code; Pad: the button (keys.h)
  std::string text;  // control name or file
};

struct ParsedReplay {
  std::vector<ReplayEvent> events;  // in time order, file order within a time
  std::string error;                // "FILE:LINE: reason" when malformed
};

/// Lines end in LF or CRLF (a lone CR is refused); a UTF-8 byte-order mark at the start is skipped. Numbers
/// are written as decimal_number.h reads them. A text without a single event is refused too.
[[nodiscard]] ParsedReplay parseReplay(const std::string& text, const std::string& fileName);
/// One line of the format for an event (what --record writes): times and positions in the shortest digits
/// that read back as the same numbers, so a recording replays on the very ticks it was made on.
[[nodiscard]] std::string formatReplayEvent(const ReplayEvent& e);
