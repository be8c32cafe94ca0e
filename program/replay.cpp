/*
 * Translates between replay text and ReplayEvent values, in both directions. parseReplay reads
 * line by line: it checks the raw bytes, cuts off the comment, splits the rest into words and lets
 * the third word, the verb, decide how the others are read. The first bad line discards the events
 * gathered so far and leaves a message with file name and line number; otherwise the events come
 * back ordered by time. formatReplayEvent writes one event in the same grammar, so a change to a
 * verb or its arguments has to be made in both.
 */
#include "program/replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "engine/core/keys.h"
#include "program/decimal_number.h"
#include "program/session_clock.h"

namespace {
// Some editors put these bytes before the first line; left in, they would stick to its first word,
// which would then not equal "at".
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool toNumber(const std::string& s, double& out) {
  const std::optional<double> v = parseDecimal(s);
  if (v) out = *v;
  return v.has_value();
}

// Runs of spaces and tabs count as one gap, so the verb is at index 2 and its arguments start at 3
// however the line is spaced.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// A file name after dump/shot may hold spaces: everything after the verb.
std::string restAfter(const std::string& line, const std::string& verb) {
  // The first match is the verb itself, because only "at" and an already parsed time stand before
  // it. When nothing but blanks follows, both searches give npos: the first erase empties the
  // text, and npos + 1 is 0 for the second, so the result is empty.
  const auto p = line.find(verb);
  std::string r = line.substr(p + verb.size());
  r.erase(0, r.find_first_not_of(" \t"));
  r.erase(r.find_last_not_of(" \t\r") + 1);
  return r;
}

// Without the cast, the bytes of a UTF-8 file name would be negative where char is signed and
// would count as control characters.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// The first control character of a line (its line end taken off) other than the tabs between words.
std::string::size_type controlCharacterIn(const std::string& raw) {
  for (std::string::size_type i = 0; i < raw.size(); ++i)
    if (isControl(raw[i]) && raw[i] != '\t') return i;
  return std::string::npos;
}

std::string hexByte(char c) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%02x", static_cast<unsigned char>(c));
  return b;
}

// The shortest text that reads back as the same number, so a recorded time or point replays exactly (the
// fewest significant digits that do; std::to_chars for floating point is not in every library we build on).
std::string shortest(double v) {
  char b[64];
  // For 12.5 one digit gives "1e+01" and two give "12", neither equal to it; three give "12.5".
  // Fewest digits is not fewest characters: 10 comes out as "1e+01", so the parser has to accept
  // exponents. Seventeen digits identify any finite double, so the last form needs no test.
  for (int digits = 1; digits < 17; ++digits) {
    std::snprintf(b, sizeof b, "%.*g", digits, v);
    if (std::strtod(b, nullptr) == v) return b;
  }
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// Reading back as a float is what keeps this short: 0.1f passes as "0.1", while the double it
// widens to would need many more digits. Nine digits are enough for any finite float.
std::string shortest(float v) {
  char b[64];
  for (int digits = 1; digits < 9; ++digits) {
    std::snprintf(b, sizeof b, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(b, nullptr) == v) return b;
  }
  std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
  return b;
}
}  // namespace

ParsedReplay parseReplay(const std::string& text, const std::string& fileName) {
  ParsedReplay out;
  std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text);
  std::string raw;
  int lineNo = 0;
  // Clearing the events keeps a caller from playing the part of a replay that came before the
  // error.
  auto fail = [&](const std::string& why) {
    out.events.clear();
    out.error = fileName + ":" + std::to_string(lineNo) + ": " + why;
    return out;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // Measured before the CR is taken off, so in a CRLF file the CR counts towards the limit.
    if (raw.size() > kMaxReplayLineBytes)
      return fail("the line is longer than " + std::to_string(kMaxReplayLineBytes) + " bytes");
    if (raw.ends_with('\r')) raw.pop_back();
    // controlCharacterIn would refuse a CR too; testing it first gives the message that explains
    // line ends.
    if (raw.find('\r') != std::string::npos)
      return fail("a carriage return (CR) that does not end the line: lines end in LF or CRLF, not in CR alone");
    // Looks at the raw line, so a control character inside a comment is an error as well.
    if (const auto c = controlCharacterIn(raw); c != std::string::npos)
      return fail("control character " + hexByte(raw[c]) + " in the line");
    // A '#' starts a comment wherever it stands, even inside a file name: "dump a#1" names the
    // file "a".
    std::string line = raw.substr(0, raw.find('#'));
    auto w = words(line);
    if (w.empty()) continue;
    if (w[0] != "at" || w.size() < 3) return fail("expected 'at TIME EVENT'");
    ReplayEvent e;
    e.line = lineNo;
    if (!toNumber(w[1], e.time) || e.time < 0) return fail("bad time '" + w[1] + "'");
    if (e.time > session_clock::kMaxSeconds) return fail("time '" + w[1] + "' is past 1e9 seconds");
    const std::string& verb = w[2];
    // The number of arguments: "at 2 drag 1 2 3 4 0.5" has eight words, so n is 5 and the seconds
    // are w[7]. The branches below test n before they touch w[3] and beyond; keep that order, or a
    // short line reads past the end of w.
    const std::size_t n = w.size() - 3;
    std::string outOfRange;  // the first coordinate beyond the bound, if any
    auto num = [&](std::size_t i, float& f) {
      double d = 0;
      if (!toNumber(w[3 + i], d)) return false;
      // Only noted here, since returning false would report wrong syntax. The check after the
      // verbs turns it into a message that quotes the coordinate as written.
      if (std::fabs(d) > kMaxReplayCoordinate && outOfRange.empty()) outOfRange = w[3 + i];
      f = static_cast<float>(d);
      return true;
    };
    if (verb == "tap") {
      // A lone "@" names no control; it falls through to the error below.
      if (n == 1 && w[3].size() > 1 && w[3][0] == '@') {
        e.kind = ReplayEvent::Kind::TapControl;
        e.text = w[3].substr(1);
      } else if (n == 2 && num(0, e.x) && num(1, e.y)) {
        e.kind = ReplayEvent::Kind::Tap;
      } else {
        return fail("tap takes X Y or @control");
      }
    } else if (verb == "press" || verb == "move" || verb == "release") {
      if (n != 2 || !num(0, e.x) || !num(1, e.y)) return fail(verb + " takes X Y");
      e.kind = verb == "press"  ? ReplayEvent::Kind::Press
               : verb == "move" ? ReplayEvent::Kind::Move
                                : ReplayEvent::Kind::Release;
    } else if (verb == "drag") {
      double d = 0;
      if (n != 5 || !num(0, e.x) || !num(1, e.y) || !num(2, e.x2) || !num(3, e.y2) || !toNumber(w[7], d) || d < 0)
        return fail("drag takes X1 Y1 X2 Y2 SECONDS");
      if (d > session_clock::kMaxSeconds) return fail("drag seconds '" + w[7] + "' are past 1e9");
      e.kind = ReplayEvent::Kind::Drag;
      e.seconds = d;
    } else if (verb == "key") {
      // The whole rest: some of SDL's key names have a space in them ("Keypad Enter").
      const auto code = eng::keyNamed(restAfter(line, verb));
      if (!code) return fail("key takes 'back' or a key's name (Return, space, Tab, Shift+Tab, Left, h, ...)");
      e.kind = ReplayEvent::Kind::Key;
      e.code = *code;
    } else if (verb == "pad") {
      const auto button = n == 1 ? eng::padButtonNamed(w[3]) : std::nullopt;
      if (!button) return fail("pad takes a gamepad button's name (a, b, x, y, start, dpleft, ...)");
      e.kind = ReplayEvent::Kind::Pad;
      e.code = *button;
    } else if (verb == "ad") {
      if (n != 1 || (w[3] != "reward" && w[3] != "close")) return fail("ad takes 'reward' or 'close'");
      e.kind = w[3] == "reward" ? ReplayEvent::Kind::AdReward : ReplayEvent::Kind::AdClose;
    } else if (verb == "background" || verb == "foreground") {
      if (n != 0) return fail(verb + " takes nothing");
      e.kind = verb == "background" ? ReplayEvent::Kind::Background : ReplayEvent::Kind::Foreground;
    } else if (verb == "dump" || verb == "shot") {
      e.text = restAfter(line, verb);
      if (e.text.empty()) return fail(verb + " needs a file");
      // Other control characters were refused above and tabs at either end are trimmed, so only a
      // tab within the name can be found here.
      if (std::any_of(e.text.begin(), e.text.end(), isControl)) return fail(verb + " file name holds a tab");
      e.kind = verb == "dump" ? ReplayEvent::Kind::Dump : ReplayEvent::Kind::Shot;
    } else if (verb == "end") {
      if (n != 0) return fail("end takes nothing");
      e.kind = ReplayEvent::Kind::End;
    } else {
      return fail("unknown event '" + verb + "'");
    }
    if (!outOfRange.empty())
      return fail("coordinate '" + outOfRange + "' lies beyond " + std::to_string(kMaxReplayCoordinate) + " pixels");
    out.events.push_back(e);
  }
  // Does not go through fail(), because no single line is to blame and a line number would
  // mislead.
  if (out.events.empty()) {
    out.error = fileName + ": holds no event (nothing but blank lines and comments)";
    return out;
  }
  // Lines may stand in any order in the file. The sort must be stable: a press and a release at
  // the same time have to stay in the order they were written.
  std::stable_sort(out.events.begin(), out.events.end(),
                   [](const ReplayEvent& a, const ReplayEvent& b) { return a.time < b.time; });
  return out;
}

std::string formatReplayEvent(const ReplayEvent& e) {
  const std::string t = "at " + shortest(e.time) + " ";
  auto xy = [](float x, float y) { return shortest(x) + " " + shortest(y); };
  switch (e.kind) {
    case ReplayEvent::Kind::Tap: return t + "tap " + xy(e.x, e.y);
    case ReplayEvent::Kind::TapControl: return t + "tap @" + e.text;
    case ReplayEvent::Kind::Press: return t + "press " + xy(e.x, e.y);
    case ReplayEvent::Kind::Move: return t + "move " + xy(e.x, e.y);
    case ReplayEvent::Kind::Release: return t + "release " + xy(e.x, e.y);
    case ReplayEvent::Kind::Drag: return t + "drag " + xy(e.x, e.y) + " " + xy(e.x2, e.y2) + " " + shortest(e.seconds);
    case ReplayEvent::Kind::Key: return t + "key " + eng::keyName(e.code);
    case ReplayEvent::Kind::Pad: return t + "pad " + eng::padButtonName(e.code);
    case ReplayEvent::Kind::AdReward: return t + "ad reward";
    case ReplayEvent::Kind::AdClose: return t + "ad close";
    case ReplayEvent::Kind::Background: return t + "background";
    case ReplayEvent::Kind::Foreground: return t + "foreground";
    case ReplayEvent::Kind::Dump: return t + "dump " + e.text;
    case ReplayEvent::Kind::Shot: return t + "shot " + e.text;
    case ReplayEvent::Kind::End: return t + "end";
  }
  // Reached only by a kind that has no case above; a new kind needs one, or it is written as an
  // empty line, which parseReplay skips.
  return {};
}
