#include <gtest/gtest.h>

#include "program/replay.h"
#include "program/replay_player.h"

namespace {
struct BadLine {
  const char* text;
  const char* expected;
};
}  // namespace

TEST(ReplayFormat, MalformedLinesAreReportedWithFileAndLine) {
  const BadLine cases[] = {
      {"at 1 tap 3\n", "r.txt:1: tap takes X Y or @control"},
      {"# c\n\nat x tap 1 2\n", "r.txt:3: bad time 'x'"},
      {"at -1 end\n", "r.txt:1: bad time '-1'"},
      {"at 1 jump\n", "r.txt:1: unknown event 'jump'"},
      {"tap 1 2\n", "r.txt:1: expected 'at TIME EVENT'"},
      {"at 1 key home\n", "r.txt:1: key takes 'back'"},
      {"at 1 ad skip\n", "r.txt:1: ad takes 'reward' or 'close'"},
      {"at 1 drag 1 2 3 4\n", "r.txt:1: drag takes X1 Y1 X2 Y2 SECONDS"},
      {"at 1 dump\n", "r.txt:1: dump needs a file"},
      {"at 1 end now\n", "r.txt:1: end takes nothing"},
  };
  for (const auto& c : cases) {
    const ParsedReplay r = parseReplay(c.text, "r.txt");
    EXPECT_EQ(r.error, c.expected) << c.text;
    EXPECT_TRUE(r.events.empty());
  }
}

TEST(ReplayFormat, EventsSortByTimeKeepingFileOrderAndCommentsAreIgnored) {
  const ParsedReplay r = parseReplay(
      "at 2 end\nat 1.5 tap @play   # the play button\nat 1.5 tap 384 600\nat 0.5 shot my shot.png\n", "r");
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_EQ(r.events.size(), 4u);
  EXPECT_EQ(r.events[0].kind, ReplayEvent::Kind::Shot);
  EXPECT_EQ(r.events[0].text, "my shot.png");
  EXPECT_EQ(r.events[1].kind, ReplayEvent::Kind::TapControl);
  EXPECT_EQ(r.events[1].text, "play");
  EXPECT_EQ(r.events[2].kind, ReplayEvent::Kind::Tap);
  EXPECT_EQ(r.events[3].kind, ReplayEvent::Kind::End);
}

TEST(ReplayFormat, FormattedEventsParseBackToTheSameEvents) {
  const char* text = "at 0.0166666667 press 10 20\nat 0.25 move 12.5 40\nat 0.3 release 12.5 40\nat 1 key back\n"
                     "at 1 ad reward\nat 1 background\nat 2 foreground\nat 3 tap @level:12\nat 4 end\n";
  const ParsedReplay a = parseReplay(text, "a");
  ASSERT_TRUE(a.error.empty());
  std::string again;
  for (const auto& e : a.events) again += formatReplayEvent(e) + "\n";
  const ParsedReplay b = parseReplay(again, "b");
  ASSERT_EQ(a.events.size(), b.events.size());
  for (std::size_t i = 0; i < a.events.size(); ++i) {
    EXPECT_EQ(a.events[i].kind, b.events[i].kind);
    EXPECT_DOUBLE_EQ(a.events[i].time, b.events[i].time);
    EXPECT_EQ(a.events[i].x, b.events[i].x);
    EXPECT_EQ(a.events[i].text, b.events[i].text);
  }
}

TEST(ReplayPlayer, DeliversEventsAtTheFirstFrameAtOrAfterTheirTimeAndSpreadsDrags) {
  const ParsedReplay r = parseReplay("at 0.05 drag 0 0 30 60 0.05\nat 0.05 key back\nat 0.2 end\n", "r");
  ASSERT_TRUE(r.error.empty());
  std::vector<std::string> log;
  ReplayPlayer::Driver d;
  d.touch = [&](eng::EventDispatcher::TouchPhase p, eng::Vec2 px) {
    log.push_back(std::to_string(static_cast<int>(p)) + "@" + std::to_string(static_cast<int>(px.x)));
  };
  d.keyBack = [&] { log.push_back("back"); };
  ReplayPlayer player(r.events, "r", d);
  std::vector<std::size_t> sizes;
  for (int frame = 0; frame < 8 && !player.ended(); ++frame) {
    ASSERT_FALSE(player.beforeFrame(frame).has_value());
    sizes.push_back(log.size());
  }
  // frame 3 (t = 0.05): press and the key; then a move per frame; release at 0.05 + 3 frames.
  EXPECT_EQ(sizes[2], 0u);
  EXPECT_EQ(log[0], "0@0");
  EXPECT_EQ(log[1], "back");
  EXPECT_EQ(log.back(), "2@30");
  EXPECT_EQ(log[log.size() - 2], "1@30");
}

TEST(ReplayPlayer, AControlThatCannotBeTappedIsAnErrorAtItsLine) {
  const ParsedReplay r = parseReplay("\nat 0 tap @nowhere\n", "r.txt");
  ReplayPlayer::Driver d;
  d.controlCentre = [](const std::string& name, std::string& why) -> std::optional<eng::Vec2> {
    why = "control '" + name + "' is not visible";
    return std::nullopt;
  };
  ReplayPlayer player(r.events, "r.txt", d);
  const auto err = player.beforeFrame(0);
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(*err, "r.txt:2: control 'nowhere' is not visible");
}
