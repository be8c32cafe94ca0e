#pragma once
// The keyboard and gamepad focus of one screen or popup: the controls the keys reach, the one focused, the
// ring that shows it, and what the keys do with it. Every screen gets one through the screen pattern and
// only says which controls it has and where the focus starts (focus_order.h says where it goes next).
//
//   arrows, Tab, Shift+Tab   move the focus; the first of them after a touch only shows the ring where the
//                            focus is, so nothing moves from a place the player could not see
//   Return, space            press the focused control: the very tap a finger gives at its centre, so it
//                            plays the control's own sound and press animation and obeys the input lock
//
// The ring shows while keys are in use (since the last key, no touch or click), on the top-most screen
// only, and follows its control (a press animation, a grid that scrolls). A control inside a scroll view
// is scrolled into view when it takes the focus. Nothing is added to the screen, and nothing changes on it,
// until a key is used: a game played by touch alone is drawn as it always was.
//
// Ownership: holds references to its controls and a non-owning pointer to its ring, a child of the screen.
#include <initializer_list>
#include <map>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "shell/focus_order.h"

class FocusRing;
class ScreenLayer;

class ScreenFocus {
 public:
  explicit ScreenFocus(ScreenLayer& screen) : screen_(screen) {}
  ScreenFocus(const ScreenFocus&) = delete;
  ScreenFocus& operator=(const ScreenFocus&) = delete;

  /// A control the keys can reach: `cluster` 0 for the screen's own controls, another number for a group
  /// the arrows keep to and Tab takes as one stop (the board's tubes). A hidden or disabled control is
  /// passed over while it is so.
  void add(eng::Node* control, int cluster = 0);
  void add(std::initializer_list<eng::Node*> controls, int cluster = 0) {
    for (eng::Node* c : controls) add(c, cluster);
  }
  /// Where the focus starts (the screen's main action).
  void startOn(eng::Node* control);
  /// The screen is built: with keys in use, the ring shows at the start at once.
  void begin();
  /// Arrows, Tab, Shift+Tab, Return and space; false for any other key.
  bool handleKey(int keyCode);

  /// The focused control while its ring shows, else null.
  [[nodiscard]] eng::Node* shown() const;
  /// The focused control, shown or not (null before any).
  [[nodiscard]] eng::Node* current() const;

  // ---- Keys or pointer, for the whole game --------------------------------------------------------
  /// True from a key that moved or pressed the focus until the next touch or click.
  [[nodiscard]] static bool keysInUse();
  /// Forgets that keys were used (a new game).
  static void reset();

 private:
  struct Target {
    eng::RefPtr<eng::Node> node;
    int cluster = 0;
  };

  [[nodiscard]] bool reachable(const Target& t) const;
  /// The places of the reachable targets, and which target each is.
  [[nodiscard]] std::vector<focus_order::Place> places(std::vector<int>& targetOf) const;
  /// Makes sure the focus stands on a reachable control (the start, else the first); false when none is.
  bool settle();
  void moveBy(focus_order::Direction d);
  void tabBy(int steps);
  void focusOn(int target);
  void press();
  void reveal(eng::Node* control);
  void showRing();
  /// Per frame while keys are in use: the ring follows its control, or hides.
  void follow();
  [[nodiscard]] bool covered() const;

  ScreenLayer& screen_;
  std::vector<Target> targets_;
  int current_ = -1;
  int start_ = -1;
  std::map<int, int> lastInCluster_;
  FocusRing* ring_ = nullptr;
};
