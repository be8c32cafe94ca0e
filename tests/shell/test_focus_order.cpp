// Where the keys take the focus, from where the controls stand: reading order, the arrows within their
// region, Tab through the stops with a cluster as one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/focus_order.h"

namespace {

using focus_order::Direction;
using focus_order::Place;

// A control `w` x `h` centred at (x, y), in region `region`.
Place at(float x, float y, float w = 80, float h = 80, int region = 0) {
  return {{x - w / 2, y - h / 2, w, h}, region};
}

// The home screen: two switches in the top corner, the play button below.
const std::vector<Place> kHome = {at(644, 978, 66, 53), at(714, 978, 66, 53), at(392, 410, 286, 97)};
enum { kSound, kMusic, kPlayButton };

// A play screen: the header's four buttons, and seven tubes in two rows (4 over 3) as a cluster.
const std::vector<Place> kBoard = {
    at(54, 978, 84, 67),      at(128, 978, 84, 67),     at(590, 978, 100, 67),    at(705, 980, 84, 67),
    at(170, 670, 70, 300, 1), at(310, 670, 70, 300, 1), at(450, 670, 70, 300, 1), at(590, 670, 70, 300, 1),
    at(250, 305, 70, 300, 1), at(390, 305, 70, 300, 1), at(530, 305, 70, 300, 1),
};
enum { kBack, kReplay, kUndo, kSkip, kTube1, kTube2, kTube3, kTube4, kTube5, kTube6, kTube7 };

TEST(FocusOrder, ReadingOrderRunsByRowsFromTheTopLeftToRight) {
  EXPECT_EQ(focus_order::readingOrder(kHome), (std::vector<int>{kSound, kMusic, kPlayButton}));
  EXPECT_EQ(focus_order::readingOrder(kBoard),
            (std::vector<int>{kBack, kReplay, kUndo, kSkip, kTube1, kTube2, kTube3, kTube4, kTube5, kTube6, kTube7}));
  // Two controls whose centres differ by less than half the smaller one's height share a row; the skip
  // button stands 2 units higher than undo and still follows it. Given in any order, the order is the same.
  const std::vector<Place> shuffled = {kBoard[kTube6], kBoard[kSkip], kBoard[kTube1], kBoard[kBack]};
  EXPECT_EQ(focus_order::readingOrder(shuffled), (std::vector<int>{3, 1, 2, 0}));
}

TEST(FocusOrder, ArrowsGoToTheNearestControlThatWayAndKeepToTheirRegion) {
  struct Case {
    const char* what;
    const std::vector<Place>* places;
    int from;
    Direction d;
    std::optional<int> to;
  };
  const Case cases[] = {
      {"home: up from play, the nearer switch", &kHome, kPlayButton, Direction::Up, kSound},
      {"home: down from music", &kHome, kMusic, Direction::Down, kPlayButton},
      {"home: right runs on through the rows", &kHome, kMusic, Direction::Right, kPlayButton},
      {"home: left from the first", &kHome, kSound, Direction::Left, std::nullopt},
      {"home: right from the last", &kHome, kPlayButton, Direction::Right, std::nullopt},
      {"home: nothing above the top row", &kHome, kSound, Direction::Up, std::nullopt},
      {"board: right along the row", &kBoard, kTube1, Direction::Right, kTube2},
      {"board: right from a row's end to the next row", &kBoard, kTube4, Direction::Right, kTube5},
      {"board: down under the nearest", &kBoard, kTube2, Direction::Down, kTube5},
      {"board: up from the bottom row", &kBoard, kTube7, Direction::Up, kTube4},
      {"board: the arrows never leave it for the header", &kBoard, kTube2, Direction::Up, std::nullopt},
      {"board: nor past its last tube", &kBoard, kTube7, Direction::Right, std::nullopt},
      {"header: nor from it onto the board", &kBoard, kReplay, Direction::Down, std::nullopt},
      {"header: right from back", &kBoard, kBack, Direction::Right, kReplay},
      {"header: the last one's right stays", &kBoard, kSkip, Direction::Right, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(focus_order::arrow(*c.places, c.from, c.d), c.to) << c.what;
}

TEST(FocusOrder, TabGoesRoundTheStopsAClusterBeingOne) {
  EXPECT_EQ(focus_order::tabStops(kBoard),
            (std::vector<focus_order::Stop>{{kBack, 0}, {kReplay, 0}, {kUndo, 0}, {kSkip, 0}, {kTube1, 1}}));
  struct Case {
    const char* what;
    const std::vector<Place>* places;
    int from;
    int steps;
    int to;
  };
  const Case cases[] = {
      {"home: on", &kHome, kSound, 1, kMusic},
      {"home: round the end", &kHome, kPlayButton, 1, kSound},
      {"home: back round the start", &kHome, kSound, -1, kPlayButton},
      {"board: from any tube to the first button", &kBoard, kTube6, 1, kBack},
      {"board: back from the tubes to skip", &kBoard, kTube3, -1, kSkip},
      {"board: skip on to the tubes' stop", &kBoard, kSkip, 1, kTube1},
      {"board: two on from undo", &kBoard, kUndo, 2, kTube1},
  };
  for (const Case& c : cases) EXPECT_EQ(focus_order::tab(*c.places, c.from, c.steps).place, c.to) << c.what;
}

}  // namespace
