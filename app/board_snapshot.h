#pragma once
// What the running play screen's board holds, as plain values, for whoever reports on the game without
// knowing the screens (the state dump): the level, the tubes bottom to top as ball ids and as colours, the
// lifted ball, the history top, the undos left, the deal order and the hint on show.
#include <optional>
#include <string>
#include <vector>

struct BoardSnapshot {
  int level = 0;
  int tubeCount = 0;
  int ballCount = 0;
  std::vector<std::vector<int>> tubes;    ///< ball ids per tube, bottom to top
  std::vector<std::vector<int>> colours;  ///< the same balls' colours
  struct Lifted {
    int ball = 0, tube = 0, slot = 0;
  };
  std::optional<Lifted> lifted;
  int historyTop = 0;
  int undoAllowance = 0;
  std::string undoLabel;       ///< the undo count as shown; empty without the label
  std::vector<int> dealOrder;  ///< entries 1..ballCount of the deal order
  struct Move {
    int from = 0, to = 0;
  };
  std::optional<Move> hint;  ///< the move the hint marks, while it shows
};

/// The board of the running play screen; nullopt when the running screen is not one (or a transition runs).
[[nodiscard]] std::optional<BoardSnapshot> runningBoard();
