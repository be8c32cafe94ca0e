/*
 * Feeds short replay scripts to the parser as string literals and checks the events, error texts
 * and clock ticks that come out. Script text goes through parseReplay, which yields either an
 * error naming file and line or a time-sorted event list. That list is then formatted back to text
 * or handed to a ReplayPlayer, whose Driver callbacks stand in for the game and are called from
 * beforeFrame, one tick at a time from 0. Messages are compared word for word, so rewording one in
 * the parser means changing it here too.
 */
#include <gtest/gtest.h>

#include "engine/core/keys.h"
#include "program/replay.h"
#include "program/replay_player.h"

namespace {
struct BadLine {
  const char* text;
  const char* expected;
};

// Each text is refused with its message, and no event is kept.
template <std::size_t N>
void expectRefused(const BadLine (&cases)[N]) {
  // Both checks are EXPECT, so one failing row is reported with its text and the remaining rows
  // still run.
  for (const auto& c : cases) {
    const ParsedReplay r = parseReplay(c.text, "r.txt");
    EXPECT_EQ(r.error, c.expected) << c.text;
    EXPECT_TRUE(r.events.empty());
  }
}
}  // namespace

TEST(ReplayFormat, MalformedLinesAreReportedWithFileAndLine) {
  // A missing argument, an unknown one and one too many all get the same usage message for that
  // event. "home" is refused although SDL has a key of that name, and "pad a b" shows that
  // everything after the word pad is looked up as one name.
  const BadLine cases[] = {
      {"at 1 tap 3\n", "r.txt:1: tap takes X Y or @control"},
      {"# c\n\nat x tap 1 2\n", "r.txt:3: bad time 'x'"},
      {"at -1 end\n", "r.txt:1: bad time '-1'"},
      {"at 1 jump\n", "r.txt:1: unknown event 'jump'"},
      {"tap 1 2\n", "r.txt:1: expected 'at TIME EVENT'"},
      {"at 1 key home\n", "r.txt:1: key takes 'back' or a key's name (Return, space, Tab, Shift+Tab, Left, h, ...)"},
      {"at 1 key\n", "r.txt:1: key takes 'back' or a key's name (Return, space, Tab, Shift+Tab, Left, h, ...)"},
      {"at 1 pad z\n", "r.txt:1: pad takes a gamepad button's name (a, b, x, y, start, dpleft, ...)"},
      {"at 1 pad a b\n", "r.txt:1: pad takes a gamepad button's name (a, b, x, y, start, dpleft, ...)"},
      {"at 1 ad skip\n", "r.txt:1: ad takes 'reward' or 'close'"},
      {"at 1 drag 1 2 3 4\n", "r.txt:1: drag takes X1 Y1 X2 Y2 SECONDS"},
      {"at 1 dump\n", "r.txt:1: dump needs a file"},
      {"at 1 end now\n", "r.txt:1: end takes nothing"},
  };
  expectRefused(cases);
}

TEST(ReplayFormat, EventsSortByTimeKeepingFileOrderAndCommentsAreIgnored) {
  // The script is deliberately out of order: the shot at 0.5 comes last in the text but first in
  // the result. The two taps at 1.5 must keep their written order, so the sort has to be stable.
  const ParsedReplay r =
      parseReplay("at 2 end\nat 1.5 tap @play   # the play button\nat 1.5 tap 384 600\nat 0.5 shot my shot.png\n", "r");
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_EQ(r.events.size(), 4u);
  EXPECT_EQ(r.events[0].kind, ReplayEvent::Kind::Shot);
  // File names run to the end of the line, so the space inside is kept.
  EXPECT_EQ(r.events[0].text, "my shot.png");
  EXPECT_EQ(r.events[1].kind, ReplayEvent::Kind::TapControl);
  // The @ is dropped, and so are the comment and the spaces before it; a leftover space would make
  // the control name differ.
  EXPECT_EQ(r.events[1].text, "play");
  EXPECT_EQ(r.events[2].kind, ReplayEvent::Kind::Tap);
  EXPECT_EQ(r.events[3].kind, ReplayEvent::Kind::End);
}

TEST(ReplayFormat, FormattedEventsParseBackToTheSameEvents) {
  // The times already ascend, and three events share time 1, so the second parse also shows that
  // equal times survive formatting in the same order.
  const char* text =
      "at 0.0166666667 press 10 20\nat 0.25 move 12.5 40\nat 0.3 release 12.5 40\nat 1 key back\n"
      "at 1 ad reward\nat 1 background\nat 2 foreground\nat 3 tap @level:12\nat 4 end\n";
  const ParsedReplay a = parseReplay(text, "a");
  ASSERT_TRUE(a.error.empty());
  std::string again;
  for (const auto& e : a.events) again += formatReplayEvent(e) + "\n";
  const ParsedReplay b = parseReplay(again, "b");
  // Stops here on a size mismatch, because the loop indexes b by the length of a.
  ASSERT_EQ(a.events.size(), b.events.size());
  for (std::size_t i = 0; i < a.events.size(); ++i) {
    EXPECT_EQ(a.events[i].kind, b.events[i].kind);
    EXPECT_DOUBLE_EQ(a.events[i].time, b.events[i].time);
    EXPECT_EQ(a.events[i].x, b.events[i].x);
    EXPECT_EQ(a.events[i].text, b.events[i].text);
  }
}

// Different spellings may share one code, and formatting goes from the code back to a single
// spelling. "RETURN" and "Keypad Enter" both read as kKeyEnter and are written "Return"; Escape is
// written "back".
TEST(ReplayFormat, KeysAndPadButtonsGoBySdlsNamesWrittenAsTheyAreRead) {
  struct Case {
    const char* line;
    ReplayEvent::Kind kind;
    int code;
    const char* written;
  };
  const Case cases[] = {
      {"at 1 key back", ReplayEvent::Kind::Key, eng::kKeyBack, "at 1 key back"},
      {"at 1 key Escape", ReplayEvent::Kind::Key, eng::kKeyBack, "at 1 key back"},
      {"at 1 key Return", ReplayEvent::Kind::Key, eng::kKeyEnter, "at 1 key Return"},
      {"at 1 key RETURN", ReplayEvent::Kind::Key, eng::kKeyEnter, "at 1 key Return"},
      {"at 1 key Keypad Enter", ReplayEvent::Kind::Key, eng::kKeyEnter, "at 1 key Return"},
      {"at 1 key Space", ReplayEvent::Kind::Key, eng::kKeySpace, "at 1 key space"},
      {"at 1 key left", ReplayEvent::Kind::Key, eng::kKeyLeft, "at 1 key Left"},
      {"at 1 key Tab", ReplayEvent::Kind::Key, eng::kKeyTab, "at 1 key Tab"},
      {"at 1 key shift+tab", ReplayEvent::Kind::Key, eng::kKeyShiftTab, "at 1 key Shift+Tab"},
      {"at 1 key H", ReplayEvent::Kind::Key, eng::kKeyH, "at 1 key h"},
      {"at 1 pad a", ReplayEvent::Kind::Pad, eng::kPadA, "at 1 pad a"},
      {"at 1 pad Start", ReplayEvent::Kind::Pad, eng::kPadStart, "at 1 pad start"},
      {"at 1 pad dpleft", ReplayEvent::Kind::Pad, eng::kPadDpadLeft, "at 1 pad dpleft"},
      {"at 1 pad touchpad", ReplayEvent::Kind::Pad, eng::kPadFirst + 20, "at 1 pad touchpad"},
  };
  for (const Case& c : cases) {
    const ParsedReplay r = parseReplay(std::string(c.line) + "\n", "r");
    ASSERT_EQ(r.error, "") << c.line;
    // Must hold before events[0] is touched; ASSERT leaves the whole test, so later rows do not
    // run after a failure here.
    ASSERT_EQ(r.events.size(), 1u) << c.line;
    EXPECT_EQ(r.events[0].kind, c.kind) << c.line;
    EXPECT_EQ(r.events[0].code, c.code) << c.line;
    EXPECT_EQ(formatReplayEvent(r.events[0]), c.written) << c.line;
  }
}

TEST(ReplayPlayer, DeliversEventsAtTheFirstFrameAtOrAfterTheirTimeAndSpreadsDrags) {
  const ParsedReplay r = parseReplay("at 0.05 drag 0 0 30 60 0.05\nat 0.05 key back\nat 0.2 end\n", "r");
  ASSERT_TRUE(r.error.empty());
  std::vector<std::string> log;
  // Only the callbacks this script needs are set: a drag reaches touch and a key reaches key. Both
  // append to the same log, which makes the order between them visible.
  ReplayPlayer::Driver d;
  d.touch = [&](eng::EventDispatcher::TouchPhase p, eng::Vec2 px) {
    // The cast to int cuts the fraction, so a last move even slightly short of 30 would be logged
    // as 29. The positions in between are not checked.
    log.push_back(std::to_string(static_cast<int>(p)) + "@" + std::to_string(static_cast<int>(px.x)));
  };
  d.key = [&](int code) { log.push_back(code == eng::kKeyBack ? "back" : std::to_string(code)); };
  ReplayPlayer player(r.events, "r", d);
  std::vector<std::size_t> sizes;
  // Eight frames cover ticks 0 to 7: the drag is over by tick 6, while the end event at 0.2 s is
  // not due until tick 12.
  for (int frame = 0; frame < 8 && !player.ended(); ++frame) {
    // beforeFrame returns a value only on failure, so an empty optional means the frame went well.
    ASSERT_FALSE(player.beforeFrame(frame).has_value());
    sizes.push_back(log.size());
  }
  // frame 3 (t = 0.05): press and the key; then a move per frame; release at 0.05 + 3 frames.
  EXPECT_EQ(sizes[2], 0u);
  EXPECT_EQ(log[0], "0@0");
  // The key is due on the same tick as the press and comes second in the script, so it follows the
  // press and precedes the drag's first move.
  EXPECT_EQ(log[1], "back");
  EXPECT_EQ(log.back(), "2@30");
  // The drag lasts 0.05 s, or 3 ticks. On the third one the move reaches 3/3 of 30, and it must
  // come before the release at the same point.
  EXPECT_EQ(log[log.size() - 2], "1@30");
}

TEST(ReplayPlayer, AControlThatCannotBeTappedIsAnErrorAtItsLine) {
  const ParsedReplay r = parseReplay("\nat 0 tap @nowhere\n", "r.txt");
  ReplayPlayer::Driver d;
  // An empty result means the control cannot be tapped, and why carries the reason out to the
  // player.
  d.controlCentre = [](const std::string& name, std::string& why) -> std::optional<eng::Vec2> {
    why = "control '" + name + "' is not visible";
    return std::nullopt;
  };
  ReplayPlayer player(r.events, "r.txt", d);
  const auto err = player.beforeFrame(0);
  ASSERT_TRUE(err.has_value());
  // The message is put together from the name given to the player, the line the parser stored in
  // the event and the driver's reason. The blank first line is what makes it 2.
  EXPECT_EQ(*err, "r.txt:2: control 'nowhere' is not visible");
}

// Input the game cannot hold is refused at its line before the run starts: times and drags past a billion
// seconds, coordinates that would turn into infinities on their way into design units, control characters
// that would cut a file name short or hide in a control name.
TEST(ReplayFormat, InputBeyondWhatTheGameCanHoldIsRefusedAtItsLine) {
  using namespace std::string_literals;
  // text is a std::string here because one row holds a zero byte: with the s suffix the literal
  // keeps its full length, where a const char* would end at "at 1 dump a" and parse well. The \x7f
  // row is split in two literals because the "a" after it would otherwise be read as another hex
  // digit.
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {"at 1 drag 0 0 10 10 1e10\n", "r.txt:1: drag seconds '1e10' are past 1e9"},
      {"at 1e10 end\n", "r.txt:1: time '1e10' is past 1e9 seconds"},
      {"at inf end\n", "r.txt:1: bad time 'inf'"},
      {"at nan end\n", "r.txt:1: bad time 'nan'"},
      {"at 1 tap 3.5e38 10\n", "r.txt:1: coordinate '3.5e38' lies beyond 100000 pixels"},
      {"at 1 tap 10 -3.5e38\n", "r.txt:1: coordinate '-3.5e38' lies beyond 100000 pixels"},
      {"at 1 press 1e300 0\n", "r.txt:1: coordinate '1e300' lies beyond 100000 pixels"},
      {"at 1 drag 0 0 100001 0 1\n", "r.txt:1: coordinate '100001' lies beyond 100000 pixels"},
      {"at 1 tap inf 0\n", "r.txt:1: tap takes X Y or @control"},
      {"at 1 move nan 0\n", "r.txt:1: move takes X Y"},
      {"at 1 dump a\0b.json\n"s, "r.txt:1: control character 0x00 in the line"},
      {"\nat 1 shot a\x1b.png\n", "r.txt:2: control character 0x1b in the line"},
      {"at 1 tap @pl\x7f"
       "ay\n",
       "r.txt:1: control character 0x7f in the line"},
      {"at 1 shot a\tb.png\n", "r.txt:1: shot file name holds a tab"},
  };
  for (const auto& c : cases) {
    const ParsedReplay r = parseReplay(c.text, "r.txt");
    EXPECT_EQ(r.error, c.expected) << c.text;
    EXPECT_TRUE(r.events.empty());
  }
  // What lies inside the bounds still reads, tabs between words and a CR line end included.
  const ParsedReplay ok = parseReplay("at\t1e9 tap -100000 100000\r\nat 2 drag 0 0 1 1 1e9\n", "r.txt");
  // The limits themselves are allowed: 1e9 seconds as a time and as a drag length, and 100000
  // pixels either way. A tab is refused only inside a file name.
  EXPECT_EQ(ok.error, "");
  EXPECT_EQ(ok.events.size(), 2u);
}

// --record writes every time in the digits that read back as the very same tick, however long the run.
TEST(ReplayFormat, RecordedTimesAndPointsReadBackExactly) {
  // The last tick is one short of 60000000000, which is 1e9 seconds at 60 ticks each, so the
  // largest recorded time still passes the parser's limit.
  for (const session_clock::Tick tick :
       {session_clock::Tick{1}, session_clock::Tick{59}, session_clock::Tick{60001}, session_clock::Tick{600001},
        session_clock::Tick{60000001}, session_clock::Tick{59999999999}}) {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Press;
    e.time = session_clock::secondsOfTick(tick);
    e.x = 1234.5678f;
    e.y = 0.1f;
    const ParsedReplay r = parseReplay(formatReplayEvent(e) + "\n", "r");
    ASSERT_EQ(r.error, "") << formatReplayEvent(e);
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(session_clock::tickAtOrAfter(r.events[0].time), tick) << formatReplayEvent(e);
    // Exact equality on purpose: the written digits must give back the same float, not a near one.
    EXPECT_EQ(r.events[0].x, e.x);
    EXPECT_EQ(r.events[0].y, e.y);
  }
}

TEST(ReplayClock, ATimeIsDueAtTheFirstTickStartingAtOrAfterIt) {
  // Times round up to a tick: 0.01 s is 0.6 ticks and gives 1. A tiny excess from decimal rounding
  // is forgiven, as 0.0166666667 s is 1.000000002 ticks and still gives 1, but 1000.01667 s is
  // 60001.0002 ticks and gives 60002.
  const struct {
    double seconds;
    session_clock::Tick tick;
  } cases[] = {{0, 0}, {1.2, 72}, {0.01, 1}, {1.0 / 60, 1}, {0.0166666667, 1}, {1000.01667, 60002}, {2.9, 174}};
  for (const auto& c : cases) EXPECT_EQ(session_clock::tickAtOrAfter(c.seconds), c.tick) << c.seconds;
}

// A drag is made as it plays: one of a million seconds costs nothing up front and presses, moves and holds.
TEST(ReplayPlayer, ALongDragIsMadeAsItPlays) {
  const ParsedReplay r = parseReplay("at 0 drag 0 0 600 0 1000000\n", "r");
  ASSERT_EQ(r.error, "");
  std::vector<std::pair<int, float>> touches;
  ReplayPlayer::Driver d;
  d.touch = [&](eng::EventDispatcher::TouchPhase p, eng::Vec2 px) { touches.emplace_back(static_cast<int>(p), px.x); };
  ReplayPlayer player(r.events, "r", d);
  // Three ticks give one press and two moves, so touches[2] below is the move made at tick 2.
  for (session_clock::Tick tick = 0; tick < 3; ++tick) ASSERT_FALSE(player.beforeFrame(tick).has_value());
  ASSERT_EQ(touches.size(), 3u);
  EXPECT_EQ(touches[0].first, static_cast<int>(eng::EventDispatcher::TouchPhase::Began));
  EXPECT_EQ(touches[2].first, static_cast<int>(eng::EventDispatcher::TouchPhase::Moved));
  // A million seconds is 60e6 ticks, so at tick 2 the finger has gone 2/60e6 of the 600 pixels,
  // about 0.00002.
  EXPECT_FLOAT_EQ(touches[2].second, 600.f * 2 / 60e6f);
  EXPECT_FALSE(player.finished());
}

// Numbers are decimal, as the README writes them: no hex, no sign before a time, no half-written fraction.
TEST(ReplayFormat, NumbersAreReadOnlyAsDecimals) {
  // The C library's strtod takes each of these spellings of a time, reading 0x1p4 as 16, so the
  // parser has to be stricter than that function.
  const BadLine cases[] = {
      {"at 0x10 end\n", "r.txt:1: bad time '0x10'"},
      {"at 0x1p4 end\n", "r.txt:1: bad time '0x1p4'"},
      {"at +1 end\n", "r.txt:1: bad time '+1'"},
      {"at .5 end\n", "r.txt:1: bad time '.5'"},
      {"at 1. end\n", "r.txt:1: bad time '1.'"},
      {"at 1 tap 0x10 5\n", "r.txt:1: tap takes X Y or @control"},
      {"at 1 press 5 1e\n", "r.txt:1: press takes X Y"},
      {"at 1 drag 0 0 1 1 0x1p4\n", "r.txt:1: drag takes X1 Y1 X2 Y2 SECONDS"},
  };
  expectRefused(cases);
  // Signs are fine on coordinates and exponents, and the exponent letter may be either case:
  // 2.5E+1 is 25 and 0.5e-1 is 0.05.
  const ParsedReplay ok = parseReplay("at 1e1 tap -3 4.25\nat 2.5E+1 drag 0 0 1E2 1 0.5e-1\nat 30 end\n", "r.txt");
  ASSERT_EQ(ok.error, "");
  ASSERT_EQ(ok.events.size(), 3u);
  EXPECT_DOUBLE_EQ(ok.events[0].time, 10);
  EXPECT_EQ(ok.events[0].x, -3.f);
  EXPECT_DOUBLE_EQ(ok.events[1].time, 25);
  EXPECT_EQ(ok.events[1].x2, 100.f);
  EXPECT_DOUBLE_EQ(ok.events[1].seconds, 0.05);
}

// A byte-order mark and CRLF line ends (what some editors write) read as plain LF text; a CR alone, which
// would run every line into one, is refused saying so.
TEST(ReplayFormat, AByteOrderMarkAndCrlfAreReadAndALoneCrIsRefused) {
  const std::string lf = "at 1.5 tap @play # go\nat 2 dump my state.json\nat 3 end\n";
  const ParsedReplay plain = parseReplay(lf, "r.txt");
  ASSERT_EQ(plain.error, "");
  const std::string crlf = "at 1.5 tap @play # go\r\nat 2 dump my state.json\r\nat 3 end\r\n";
  const std::string bom = "\xEF\xBB\xBF";
  // The third text loses its final CRLF, so it also covers a last line that has no line end.
  for (const std::string& text : {bom + lf, crlf, bom + crlf.substr(0, crlf.size() - 2)}) {
    const ParsedReplay r = parseReplay(text, "r.txt");
    ASSERT_EQ(r.error, "") << text;
    ASSERT_EQ(r.events.size(), plain.events.size());
    for (std::size_t i = 0; i < r.events.size(); ++i) {
      EXPECT_EQ(r.events[i].kind, plain.events[i].kind);
      EXPECT_EQ(r.events[i].text, plain.events[i].text);
      // Neither the mark nor the CRs may shift line numbers, since the player's errors quote them.
      EXPECT_EQ(r.events[i].line, plain.events[i].line);
    }
  }
  const char* lone =
      "r.txt:1: a carriage return (CR) that does not end the line: lines end in LF or CRLF, not in CR alone";
  EXPECT_EQ(parseReplay("at 1 tap @play\rat 2 end\r", "r.txt").error, lone);
  EXPECT_EQ(parseReplay("at 1 tap @pl\ray\nat 2 end\n", "r.txt").error, lone);
  // On the second line the mark's bytes stay part of the first word, which is then no longer "at".
  EXPECT_EQ(parseReplay("at 1 end\n\xEF\xBB\xBF"
                        "at 2 end\n",
                        "r.txt")
                .error,
            "r.txt:2: expected 'at TIME EVENT'")
      << "a mark is only skipped at the start of the text";
}

// A line may hold 4096 bytes (a long file name after dump or shot); one byte more is refused at that line.
TEST(ReplayFormat, ALineLongerThan4096BytesIsRefusedAtItsLine) {
  const std::string head = "at 1 end #";
  // head is 10 bytes, so 4086 x's fill the line to exactly 4096; the LF is not counted. The
  // padding sits in a comment, which shows that the limit applies to the raw line.
  const std::string longest = head + std::string(kMaxReplayLineBytes - head.size(), 'x');
  EXPECT_EQ(parseReplay(longest + "\n", "r.txt").error, "");
  EXPECT_EQ(parseReplay("at 0 end\n" + longest + "x\n", "r.txt").error, "r.txt:2: the line is longer than 4096 bytes");
}

// A replay without a single event is no replay: refused, so a file cut to nothing never passes for a run.
TEST(ReplayFormat, AReplayWithoutAnEventIsRefused) {
  // The message names the file but no line, as the fault lies in the text as a whole. The last
  // input is a byte-order mark with nothing after it.
  for (const char* text : {"", "\n\n", "# only a comment\n", "\xEF\xBB\xBF"}) {
    const ParsedReplay r = parseReplay(text, "r.txt");
    EXPECT_EQ(r.error, "r.txt: holds no event (nothing but blank lines and comments)") << "'" << text << "'";
    EXPECT_TRUE(r.events.empty());
  }
}
