#pragma once
// The monkey: seeded random input over the whole game under the scenario harness — taps anywhere and on
// the named controls on screen, drags, back keys, ad rewards and closes, background / foreground and time
// passing — with the game's invariants checked after every single frame. It leans towards progress
// (open levels, tubes, Next, solver moves now and then) so that a run sees every screen and popup.
//
// A run is a pure function of its options: the same options give the same frames, so a failure is
// replayed by running the same seed again (the report says how). A crash caught by the sanitizers or a
// fatal signal prints the seed and step to stderr before the process dies.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "puzzle/solver.h"

class GameHarness;
class PlayArea;

/// The board of a play screen as the invariants see it (tubes 1..15, slots 1..4, deal order 1..60).
struct InvariantBoard {
  int tubeCount = 0;
  int ballCount = 0;
  std::array<std::array<int, 5>, 16> grid{};   ///< [t][s]: ball id, 0 = empty
  std::array<std::array<int, 5>, 16> dealt{};  ///< [t][s]: the dealt grid entry
  std::array<int, 61> dealOrder{};             ///< [j]: position index ball (or spare entry) j starts at
  bool lifted = false;
  int liftedBall = 0;
  int liftedTube = 0;
  int liftedSlot = 0;
  int historyTop = 0;

  [[nodiscard]] static InvariantBoard of(const PlayArea& play);
};

/// Every board invariant, in one pass: a valid band size; each ball id 1..ballCount in exactly one slot
/// (the lifted ball in none, its slot empty); tubes filled from the bottom without gaps; the deal order a
/// permutation of 1..4·tubeCount with the spare entries the identity; the dealt grid pointing every slot at
/// its own position through the deal order; the history top within 0..649. Empty when all hold, else what
/// broke first.
[[nodiscard]] std::string checkBoardInvariants(const InvariantBoard& board);

struct MonkeyOptions {
  std::uint64_t seed = 1;
  long steps = 1000;               ///< actions to run; 0 = until `minutes` have passed
  double minutes = 0;              ///< wall-clock limit; 0 = none
  int adMode = 1;                  ///< simulated network: 0 off, 1 sim (load delays), 2 instant
  int openLevels = 0;              ///< > 0: the store starts with levels 1..openLevels open (0: a fresh store)
  bool trace = false;              ///< print every action to stderr as it is done
  bool keepGoing = false;          ///< note each different failure once and run on (for exploring, not for tests)
  std::size_t recentActions = 24;  ///< actions quoted in a failure report
};

struct MonkeyReport {
  MonkeyOptions options;
  long steps = 0;  ///< actions done
  long frames = 0;
  double gameSeconds = 0;
  double wallSeconds = 0;
  bool failed = false;
  long failedStep = -1;                    ///< the action during which the check failed (0-based)
  std::string failure;                     ///< what broke, where, the recent actions and how to replay
  std::vector<std::string> otherFailures;  ///< with keepGoing: the different failures after the first
  std::map<std::string, long> actions;     ///< actions done, by kind
  std::set<std::string> screens;           ///< screen classes that ran
  std::set<std::string> popups;            ///< popup classes that came up
  std::set<std::string> fullScreenAds;     ///< full-screen placements that were on screen
  std::set<int> tubeCounts;                ///< board sizes played
  long levelsCompleted = 0;                ///< level complete popups that came up
  int highestLevelOpen = 0;                ///< "LevelOpen" at the end

  /// One paragraph of figures for people.
  [[nodiscard]] std::string summary() const;
};

class Monkey {
 public:
  explicit Monkey(MonkeyOptions options);
  ~Monkey();
  Monkey(const Monkey&) = delete;
  Monkey& operator=(const Monkey&) = delete;

  /// Boots the game and runs the actions; stops at the first failed check.
  MonkeyReport run();

 private:
  struct Failed {};
  enum class Kind { TapControl, TapAnywhere, Drag, Back, AdReward, AdClose, Background, Wait, SolverMove };

  // One frame, then every check; throws Failed when one breaks.
  void frame();
  void frames(int n);
  void waitForInput(int limitFrames);
  void check();
  void fail(const std::string& what);
  void note(const std::string& action);

  // Actions.
  Kind pick();
  void act(Kind kind);
  void tapControl();
  void tapAnywhere();
  void drag(float x0, float y0, float x1, float y1, int frameCount);
  void randomDrag();
  void scrollTowards(int level);
  void tapPixel(float x, float y);
  void solverMove();
  bool tapTube(int tube);

  // Random helpers.
  int uniform(int lo, int hi);
  double unit();
  bool chance(double p);

  MonkeyOptions options_;
  std::unique_ptr<GameHarness> harness_;
  std::mt19937_64 rng_;
  MonkeyReport report_;
  long step_ = 0;
  std::vector<std::string> recent_;  // ring of the last actions
  std::size_t recentNext_ = 0;

  // What the checks remember between frames.
  const PlayArea* boardOwner_ = nullptr;
  InvariantBoard dealtAtStart_;
  bool levelCompleteUp_ = false;
  long inputOffFrames_ = 0;
  std::set<std::string> failuresSeen_;
  bool backgrounded_ = false;
  std::map<std::string, int> tapped_;  // taps that could land, by control (numbered families left out)

  // The solver's plan for the board it was made for.
  std::vector<puzzle::SolverMove> plan_;
  puzzle::SolverBoard planBoard_;
  bool planFailed_ = false;
};
