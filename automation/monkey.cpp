/*
 * Plays the game through the harness with weighted random input from one seeded generator and
 * checks the game after each frame it steps. run() launches a harness, then repeats pick() and
 * act(); the actions step the game through frame(), which calls check(), and check() passes a
 * snapshot of the board to checkBoardInvariants(). A broken rule goes to fail(), which writes a
 * report with the recent notes and a replay command, then either throws Failed back to run() or,
 * with keepGoing, returns. Crashes bypass that path, so run() first fills a global context that a
 * signal handler or the sanitizer's death callback prints.
 */
#include "automation/monkey.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "automation/game_harness.h"
#include "engine/backend/headless/headless_platform.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/node.h"
#include "engine/core/node_query.h"
#include "engine/nodes/scroll_view.h"
#include "engine/services/key_value_store.h"
#include "platform/desktop/sim_ad_network.h"
#include "puzzle/level_bands.h"
#include "screens/level_complete/level_complete.h"
#include "screens/level_select/level_screen.h"
#include "screens/play/play_area.h"
#include "shell/globals.h"
#include "shell/screen_layer.h"
#include "shell/store_keys.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

// ---- Board invariants ----------------------------------------------------------------------------------

InvariantBoard InvariantBoard::of(const PlayArea& play) {
  // The board is copied out as plain values, so check() can keep the copy taken at the start of a
  // level and compare later ones with it, and the invariants can be checked without a play screen.
  InvariantBoard b;
  b.tubeCount = play.getTubeCount();
  b.ballCount = play.getBallCount();
  // Only the copying is clamped; tubeCount keeps the raw value. A count of 20 copies 15 tubes and
  // is still reported as 20 by checkBoardInvariants(), and a negative count copies none.
  const int tubes = std::clamp(b.tubeCount, 0, 15);
  for (int t = 1; t <= tubes; ++t) {
    for (int s = 1; s <= PlayArea::kSlots; ++s) {
      b.grid[t][s] = play.tubeGridAt(t, s);
      b.dealt[t][s] = play.dealtGridAt(t, s);
    }
  }
  // The whole order is copied whatever the tube count is: 60 positions are 15 tubes of 4 slots,
  // and index 0 comes along because the arrays are used from 1.
  for (int j = 0; j <= 60; ++j) b.dealOrder[j] = play.dealOrderAt(j);
  b.lifted = play.isLifted();
  b.liftedBall = play.getLiftedBall();
  b.liftedTube = play.getLiftedTube();
  b.liftedSlot = play.getLiftedSlot();
  b.historyTop = play.getHistoryTop();
  return b;
}

// Returns an empty string when the board holds together, otherwise the first broken rule in words.
// The order of the checks matters: the tube count bounds the loops, the ball count bounds the ids,
// and the lifted ball's position is checked before it is used as an index.
std::string checkBoardInvariants(const InvariantBoard& b) {
  std::ostringstream why;
  const int tubes = b.tubeCount;
  // The upper limit of 15 also keeps 4 * tubes at 60 or less, which is what the 61-entry tables
  // below can hold.
  if (tubes < 2 || tubes == 4 || tubes > 15) {
    why << "tube count " << tubes << " is no band's";
    return why.str();
  }
  const int balls = b.ballCount;
  if (balls != bands::ballCountForTubes(tubes)) {
    why << "ball count " << balls << " for " << tubes << " tubes";
    return why.str();
  }
  if (b.historyTop < 0 || b.historyTop > PlayArea::kHistoryMax) {
    why << "history top " << b.historyTop << " outside 0.." << PlayArea::kHistoryMax;
    return why.str();
  }

  // Indexed by ball id, so entry 0 stays unused. It counts how many slots hold each ball and is
  // judged only after the lifted ball has been checked.
  std::array<int, 61> seen{};
  for (int t = 1; t <= tubes; ++t) {
    // Balls rest on slot 1 upwards, so once a slot is empty the higher ones must be empty too. A
    // tube holding 7, 0, 3, 0 fails at slot 3.
    bool emptyBelow = false;
    for (int s = 1; s <= PlayArea::kSlots; ++s) {
      const int id = b.grid[t][s];
      if (id == 0) {
        emptyBelow = true;
        continue;
      }
      if (emptyBelow) {
        why << "tube " << t << " has a gap below slot " << s;
        return why.str();
      }
      // This must come before the id is used as an index into seen.
      if (id < 1 || id > balls) {
        why << "tube " << t << " slot " << s << " holds ball id " << id << " of " << balls;
        return why.str();
      }
      ++seen[id];
    }
  }
  if (b.lifted) {
    // All ranges are tested before the grid is read at the lifted position; a tube or slot outside
    // them would index past the table.
    if (b.liftedBall < 1 || b.liftedBall > balls || b.liftedTube < 1 || b.liftedTube > tubes || b.liftedSlot < 1 ||
        b.liftedSlot > 4) {
      why << "lifted ball " << b.liftedBall << " from tube " << b.liftedTube << " slot " << b.liftedSlot
          << " is off the board";
      return why.str();
    }
    // Lifting takes the ball out of the grid, so the slot it came from has to read 0 until the
    // ball is put down.
    if (b.grid[b.liftedTube][b.liftedSlot] != 0) {
      why << "the lifted ball's slot (tube " << b.liftedTube << " slot " << b.liftedSlot << ") holds ball "
          << b.grid[b.liftedTube][b.liftedSlot];
      return why.str();
    }
  }
  for (int j = 1; j <= balls; ++j) {
    // A ball at rest stands in exactly one slot and a lifted one in none. A count of 2 therefore
    // means a duplicated ball, and 0 for a ball that is not lifted means a lost one.
    const int expected = b.lifted && j == b.liftedBall ? 0 : 1;
    if (seen[j] != expected) {
      why << "ball " << j << " stands in " << seen[j] << " slots" << (expected == 0 ? " while it is lifted" : "");
      return why.str();
    }
  }

  // The first 4 * tubes entries of the deal order must be a permutation of the positions 1 to 4 *
  // tubes: each one is in range and none comes twice.
  const int positions = 4 * tubes;
  std::array<bool, 61> used{};
  for (int j = 1; j <= positions; ++j) {
    const int p = b.dealOrder[j];
    if (p < 1 || p > positions) {
      why << "deal order entry " << j << " is " << p << ", no position of " << tubes << " tubes";
      return why.str();
    }
    if (used[p]) {
      why << "deal order holds position " << p << " twice (again at entry " << j << ")";
      return why.str();
    }
    used[p] = true;
    // Entries past the last ball are not shuffled and must map to themselves. With 12 balls on 20
    // positions, entries 13 to 20 would have to read 13 to 20.
    if (j > balls && p != j) {
      why << "spare deal order entry " << j << " is " << p;
      return why.str();
    }
  }
  for (int t = 1; t <= tubes; ++t) {
    for (int s = 1; s <= PlayArea::kSlots; ++s) {
      const int d = b.dealt[t][s];
      // Positions run through the tubes slot by slot, so tube 3 slot 2 is 4 * 2 + 2 = 10. The
      // dealt grid must hold there the entry number d whose deal order is 10, which makes the two
      // tables inverses of each other. The range test on d comes first because d is then used as
      // an index.
      const int p = PlayArea::kSlots * (t - 1) + s;
      if (d < 1 || d > positions || b.dealOrder[d] != p) {
        why << "dealt grid of tube " << t << " slot " << s << " is " << d << ", which does not lead back to position "
            << p;
        return why.str();
      }
    }
  }
  return {};
}

// ---- Crash context -------------------------------------------------------------------------------------
// A crash kills the process before any report is written; these say which run and step it was.

namespace {

// What the crash message needs, kept in a global because a signal handler gets no object to work
// on. The fields are volatile so that the stores made during the run are not optimised away before
// a handler reads them.
struct CrashContext {
  volatile std::uint64_t seed = 0;
  volatile long step = -1;
  volatile int adMode = 0;
  volatile int openLevels = 0;
  volatile bool active = false;
};
CrashContext g_crash;

// Async-signal-safe: no allocation, no stdio.
void appendNumber(char*& out, const char* end, std::uint64_t v) {
  // A 64-bit number has at most 20 digits, so the buffer never fills. Digits come out last first
  // (305 gives 5, 0, 3) and are copied backwards; the do-while makes a zero print as one digit.
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && n < 24);
  while (n > 0 && out < end) *out++ = digits[--n];
}

// Stops at the end of the buffer, so a text that is too long is cut. No terminator is written; the
// caller takes the length from the moved pointer.
void appendText(char*& out, const char* end, const char* text) {
  while (*text != '\0' && out < end) *out++ = *text++;
}

// Runs inside a signal handler or the sanitizer's death callback, so it builds the line on the
// stack and hands it over in a single write. Keep allocation, streams and locks out of it.
void writeCrashContext() {
  // Outside a run there is no seed or step to name, so nothing is printed.
  if (!g_crash.active) return;
  char buf[256];
  char* out = buf;
  const char* end = buf + sizeof buf;
  appendText(out, end, "\nmonkey: the game died at seed ");
  appendNumber(out, end, g_crash.seed);
  appendText(out, end, ", step ");
  // The clamp comes before the cast, because the field's initial -1 would turn into a huge
  // unsigned number.
  appendNumber(out, end, static_cast<std::uint64_t>(std::max(0L, static_cast<long>(g_crash.step))));
  appendText(out, end, "; replay: monkey --seed ");
  appendNumber(out, end, g_crash.seed);
  appendText(out, end, " --steps ");
  // Steps count from 0 while --steps is a number of steps, hence the one more: a crash in step 41
  // needs --steps 42 to be reached again.
  appendNumber(out, end, static_cast<std::uint64_t>(std::max(0L, static_cast<long>(g_crash.step)) + 1));
  appendText(out, end, " --ads ");
  appendNumber(out, end, static_cast<std::uint64_t>(g_crash.adMode));
  appendText(out, end, " --open ");
  appendNumber(out, end, static_cast<std::uint64_t>(g_crash.openLevels));
  appendText(out, end, " --trace\n");
  [[maybe_unused]] const ssize_t w = ::write(2, buf, static_cast<size_t>(out - buf));
}

#if !defined(__SANITIZE_ADDRESS__)
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Holds the handlers found at installation, in the order of kFatalSignals, so that
// removeCrashContext() can put them back by the same index.
struct sigaction g_previous[std::size(kFatalSignals)];

// Relies on both flags set at installation: SA_RESETHAND stops the handler from being entered
// again for this signal, and SA_NODEFER lets the raised signal arrive at once instead of staying
// blocked until the handler returns.
void onFatalSignal(int sig) {
  writeCrashContext();
  // SA_RESETHAND put the default action back: raising again ends the process as the signal would have.
  std::raise(sig);
}
#endif

// With AddressSanitizer the runtime handles fatal errors itself, so its death callback is used and
// the signals are left alone. Otherwise a handler is put on each fatal signal. Pair it with
// removeCrashContext().
void installCrashContext() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(writeCrashContext);
#else
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(kFatalSignals[i], &sa, &g_previous[i]);
  }
#endif
}

// Clears active first, so a crash while the handlers are being put back no longer claims to belong
// to the run.
void removeCrashContext() {
  g_crash.active = false;
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(nullptr);
#else
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &g_previous[i], nullptr);
#endif
}

// The names stand in the order of Monkey::Kind, as do the weights in pick(). A new kind has to be
// added at the same place in all three; the index is not checked here.
const char* kindName(int kind) {
  static const char* const names[] = {"tap-control", "tap-anywhere", "drag", "back",       "ad-reward",
                                      "ad-close",    "background",   "wait", "solver-move"};
  return names[kind];
}

// The screen layer's popups and any popup over a popup, counted by class.
void countPopups(const eng::Node* parent, std::map<std::string, int>& counts, int depth) {
  for (const eng::Node* c : parent->getChildren()) {
    if (dynamic_cast<const ScreenLayer*>(c) == nullptr) continue;
    // Counts from both depths go into one map, so a popup lying over another of its own class
    // counts as two.
    ++counts[c->className()];
    // check() starts at depth 1, so the search covers the screen's own popups and those directly
    // on them, and goes no deeper.
    if (depth < 2) countPopups(c, counts, depth + 1);
  }
}

// Looks at direct children only, which is enough to tell whether the screen is covered. The screen
// must not be null; pick() asks only after it has found a play screen.
bool hasPopup(const eng::Node* screen) {
  for (const eng::Node* c : screen->getChildren())
    if (dynamic_cast<const ScreenLayer*>(c) != nullptr) return true;
  return false;
}

constexpr float kWindowW = 768.f;
constexpr float kWindowH = 1024.f;
// Counted in frames of game time at 60 per second: 1800 frames.
constexpr long kInputOffLimitFrames = 60L * 30;  // no screen of this game locks input for half a minute
constexpr std::size_t kSolverBudget = 50000;

}  // namespace

// ---- Report --------------------------------------------------------------------------------------------

std::string MonkeyReport::summary() const {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(1);
  o << "seed " << options.seed << " (ads " << options.adMode << ", open " << options.openLevels << "): " << steps
    << " steps, " << frames << " frames, " << gameSeconds << " s of game time in " << wallSeconds << " s";
  // The rates are left out when no wall time was measured, which avoids dividing by zero.
  if (wallSeconds > 0) o << " (" << steps / wallSeconds << " steps/s, " << frames / wallSeconds << " frames/s)";
  auto list = [&o](const char* title, const auto& items) {
    o << "; " << title << ":";
    for (const auto& i : items) o << " " << i;
  };
  list("screens", screens);
  list("popups", popups);
  list("full-screen ads", fullScreenAds);
  list("tube counts", tubeCounts);
  o << "; levels completed " << levelsCompleted << ", LevelOpen " << highestLevelOpen << "; actions:";
  for (const auto& [k, n] : actions) o << " " << k << "=" << n;
  if (failed) o << "\nFAILED at step " << failedStep << ": " << failure;
  for (const std::string& f : otherFailures) o << "\nALSO: " << f;
  return o.str();
}

// ---- The run -------------------------------------------------------------------------------------------

Monkey::Monkey(MonkeyOptions options) : options_(options), rng_(options_.seed) {
  // At least one entry is kept even when none are asked for, because note() and fail() take
  // indices modulo the size.
  recent_.resize(std::max<std::size_t>(1, options_.recentActions));
}

Monkey::~Monkey() = default;

// Both ends are included. The random choices made here all draw from the same generator, so
// adding, removing or reordering a draw changes everything a given seed does afterwards.
int Monkey::uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
double Monkey::unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
bool Monkey::chance(double p) { return unit() < p; }

MonkeyReport Monkey::run() {
  report_ = MonkeyReport{};
  report_.options = options_;

  GameHarness::Options h;
  h.seed = options_.seed;
  h.simMode = options_.adMode;
  if (options_.openLevels > 0) {
    const int open = options_.openLevels;
    // Runs before the game launches, so the game already finds these values in its store. With
    // openLevels at 0 the store is left untouched and the game starts as on a first run.
    h.beforeLaunch = [open](eng::HeadlessPlatform& p) {
      // What the first launch writes, with more levels open.
      p.store().setBool(keys::FirstTimeLaunch, true);
      p.store().setInt(keys::LevelOpen, open);
      p.store().setInt(keys::SelectedBall, 1);
      p.store().setBool(keys::ThemeUnLock1, false);
      p.store().setBool(keys::ThemeUnLock2, false);
    };
  }

  // Filled in and switched on before the harness is made, so that a crash during launch is
  // reported too.
  g_crash.seed = options_.seed;
  g_crash.step = 0;
  g_crash.adMode = options_.adMode;
  g_crash.openLevels = options_.openLevels;
  g_crash.active = true;
  installCrashContext();

  const auto start = std::chrono::steady_clock::now();
  const auto elapsedMinutes = [&start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60.0;
  };
  try {
    harness_ = std::make_unique<GameHarness>(h);
    // Checks the state right after launch, before any action has been taken.
    check();
    for (step_ = 0;; ++step_) {
      // Both limits may be set, and the first one reached ends the run. A limit of 0 or less is no
      // limit, and with neither set the run stops before its first step.
      if (options_.steps > 0 && step_ >= options_.steps) break;
      if (options_.minutes > 0 && elapsedMinutes() >= options_.minutes) break;
      if (options_.steps <= 0 && options_.minutes <= 0) break;
      // Set before the action starts, so a crash inside it names this step.
      g_crash.step = step_;
      act(pick());
    }
  } catch (const Failed&) {
    ++step_;  // the failed step counts as done
  }
  report_.steps = step_;
  if (harness_) {
    // Time and store belong to the harness, so they are read before it is destroyed.
    report_.gameSeconds = harness_->time();
    report_.highestLevelOpen = harness_->platform().store().getInt(keys::LevelOpen);
  }
  // The harness goes while the crash context is still installed, so a crash during teardown is
  // reported as well.
  harness_.reset();
  removeCrashContext();
  report_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return report_;
}

// Called before the action's frames run, so when one of them fails the action is already the last
// in the list of recent ones.
void Monkey::note(const std::string& action) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(3);
  o << "step " << step_ << " t=" << harness_->time() << " [" << harness_->sceneName() << "] " << action;
  if (options_.trace) {
    std::fprintf(stderr, "%s (SelectedLevel %d, LevelOpen %d)\n", o.str().c_str(), static_cast<int>(SelectedLevel),
                 static_cast<int>(harness_->platform().store().getInt(keys::LevelOpen)));
  }
  // A ring: recentNext_ only grows, and its remainder picks the entry. With 20 entries, the 21st
  // note (index 20) overwrites entry 0, the oldest.
  recent_[recentNext_ % recent_.size()] = o.str();
  ++recentNext_;
}

// Throws only without keepGoing. With it the call returns, so code after a fail() has to cope with
// the broken state.
void Monkey::fail(const std::string& what) {
  if (options_.keepGoing) {
    // The same kind of failure (the message without its numbers) is noted once.
    std::string kind;
    for (char c : what)
      if (!std::isdigit(static_cast<unsigned char>(c))) kind += c;
    // Without digits, "ball 7 stands in 2 slots" and "ball 12 stands in 0 slots" are the same
    // text, so only the first of them is recorded.
    if (!failuresSeen_.insert(kind).second) return;
  }
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(3);
  o << "seed " << options_.seed << ", step " << step_ << ", frame " << report_.frames << ", t=" << harness_->time()
    << " [" << harness_->sceneName() << "]: " << what << "\n  recent actions:";
  // Prints oldest first. After 25 notes in 20 entries, i runs from 5 to 24 and starts at entry 5,
  // the oldest one still there.
  const std::size_t n = std::min(recentNext_, recent_.size());
  for (std::size_t i = recentNext_ - n; i < recentNext_; ++i) o << "\n    " << recent_[i % recent_.size()];
  o << "\n  replay: monkey --seed " << options_.seed << " --steps " << step_ + 1 << " --ads " << options_.adMode
    << " --open " << options_.openLevels << " --trace";
  // The first failure keeps its own fields; later ones can only occur with keepGoing and go to the
  // list.
  if (!report_.failed) {
    report_.failed = true;
    report_.failedStep = step_;
    report_.failure = o.str();
  } else {
    report_.otherFailures.push_back(o.str());
  }
  if (!options_.keepGoing) throw Failed{};
}

// Actions step the game through here, so even a long wait is checked frame by frame and a failure
// names the exact frame.
void Monkey::frame() {
  harness_->step();
  ++report_.frames;
  check();
}

void Monkey::frames(int n) {
  for (int i = 0; i < n; ++i) frame();
}

// Returns when input comes back or the limit runs out, without saying which. No frame is run if
// input is already on.
void Monkey::waitForInput(int limitFrames) {
  for (int i = 0; i < limitFrames && !harness_->inputEnabled(); ++i) frame();
}

void Monkey::check() {
  const std::string scene = harness_->sceneName();
  // An empty name and "transition" are no screens of their own and are kept out of the coverage
  // list.
  if (!scene.empty() && scene != "transition") report_.screens.insert(scene);
  SimAdNetwork* sim = harness_->sim();
  if (sim && !sim->fullScreenShowing().empty()) report_.fullScreenAds.insert(sim->fullScreenShowing());

  bool levelCompleteUp = false;
  if (ScreenLayer* screen = harness_->screen<ScreenLayer>()) {
    std::map<std::string, int> popups;
    countPopups(screen, popups, 1);
    for (const auto& [name, n] : popups) {
      report_.popups.insert(name);
      if (n > 1) fail(std::to_string(n) + " " + name + " popups at once");
    }
    levelCompleteUp = popups.count("LevelComplete") != 0;
  }
  // Counts only the frame in which the popup appears; one that stays up for 200 frames is still
  // one level.
  if (levelCompleteUp && !levelCompleteUp_) ++report_.levelsCompleted;
  levelCompleteUp_ = levelCompleteUp;

  if (const PlayArea* play = harness_->screen<PlayArea>()) {
    const InvariantBoard board = InvariantBoard::of(*play);
    if (play != boardOwner_) {
      // A new play screen is built before the old one goes, so a new address is a new board.
      boardOwner_ = play;
      dealtAtStart_ = board;
      report_.tubeCounts.insert(board.tubeCount);
    } else if (board.dealt != dealtAtStart_.dealt || board.dealOrder != dealtAtStart_.dealOrder) {
      fail("the deal order or the dealt grid changed during play");
    }
    const std::string broken = checkBoardInvariants(board);
    if (!broken.empty()) fail(broken);
  } else {
    // Forgetting the owner matters: a later play screen may be allocated at the same address and
    // would otherwise be compared with the old deal.
    boardOwner_ = nullptr;
  }

  // Frames in the background pass no game time, so they reset the count instead of adding to it.
  inputOffFrames_ = harness_->inputEnabled() || backgrounded_ ? 0 : inputOffFrames_ + 1;
  if (inputOffFrames_ > kInputOffLimitFrames) fail("input has been off for 30 s of game time");
}

// ---- Choosing actions ----------------------------------------------------------------------------------

Monkey::Kind Monkey::pick() {
  SimAdNetwork* sim = harness_->sim();
  const std::string ad = sim ? sim->fullScreenShowing() : std::string();
  const ScreenLayer* screen = harness_->screen<ScreenLayer>();
  // Solver moves make sense only on a play screen that is covered by neither a popup nor a
  // full-screen ad.
  const bool board = harness_->screen<PlayArea>() != nullptr && !hasPopup(screen) && ad.empty();

  // Weights by kind, in the order of Kind.
  std::array<double, 9> w{};
  if (ad.empty()) {
    // The weights are relative, not percentages. On an open board they add up to 86, so a control
    // is tapped in 36 of 86 steps, about 42%; elsewhere they add up to 74 and a solver move has no
    // chance at all.
    w = {36, 10, 7, 4, 1, 1, 1, 14, board ? 12.0 : 0.0};
  } else {
    // Under an ad, closing it gets weight 10, and granting a reward rises from 1 to 10 when the ad
    // is a rewarded one. The other actions stay possible, so input under an ad is tried too.
    w = {20, 6, 2, 3, ad == "rewarded" ? 10.0 : 1.0, 10, 2, 20, 0};
  }
  std::discrete_distribution<int> d(w.begin(), w.end());
  return static_cast<Kind>(d(rng_));
}

void Monkey::act(Kind kind) {
  ++report_.actions[kindName(static_cast<int>(kind))];
  switch (kind) {
    case Kind::TapControl: tapControl(); break;
    case Kind::TapAnywhere: tapAnywhere(); break;
    case Kind::Drag: randomDrag(); break;
    case Kind::Back:
      note("back key");
      harness_->platform().keyRelease(eng::kKeyBack);
      frame();
      break;
    case Kind::AdReward: {
      const bool granted = harness_->sim() && harness_->sim()->grantReward();
      note(granted ? "ad reward" : "ad reward (no rewarded video to grant)");
      frame();
      break;
    }
    case Kind::AdClose: {
      const bool closed = harness_->sim() && harness_->sim()->closeFullScreen();
      note(closed ? "ad close" : "ad close (no full-screen ad)");
      frame();
      break;
    }
    case Kind::Background: {
      // The frame loop stops; frames asked for meanwhile pass no time, as on a phone in the background.
      const int away = uniform(1, 30);
      note("background for " + std::to_string(away) + " frames");
      harness_->platform().enterBackground();
      // Must be set before the frames run and cleared only after the game is back, since check()
      // reads it in each frame.
      backgrounded_ = true;
      frames(away);
      harness_->platform().enterForeground();
      backgrounded_ = false;
      frame();
      break;
    }
    case Kind::Wait: {
      const double r = unit();
      // Mostly short (taps land inside input locks and actions), sometimes long enough for a rewarded
      // countdown (3 s) or a video wait (10 s) to run out.
      const int n = r < 0.70 ? uniform(1, 20) : r < 0.95 ? uniform(21, 180) : uniform(600, 720);
      note("wait " + std::to_string(n) + " frames");
      frames(n);
      break;
    }
    case Kind::SolverMove: solverMove(); break;
  }
}

// Takes window coordinates, not design ones, and runs one frame so that the tap's effect is
// checked.
void Monkey::tapPixel(float x, float y) {
  harness_->platform().tap({x, y});
  frame();
}

void Monkey::tapAnywhere() {
  const float x = static_cast<float>(unit() * kWindowW);
  const float y = static_cast<float>(unit() * kWindowH);
  std::ostringstream o;
  o << "tap " << static_cast<int>(x) << " " << static_cast<int>(y);
  note(o.str());
  tapPixel(x, y);
}

void Monkey::drag(float x0, float y0, float x1, float y1, int frameCount) {
  std::ostringstream o;
  o << "drag " << static_cast<int>(x0) << " " << static_cast<int>(y0) << " -> " << static_cast<int>(x1) << " "
    << static_cast<int>(y1) << " over " << frameCount << " frames";
  note(o.str());
  eng::HeadlessPlatform& p = harness_->platform();
  p.press({x0, y0});
  frame();
  for (int i = 1; i <= frameCount; ++i) {
    // Reaches exactly 1 on the last move, so the pointer is at the end point before the release.
    // From 100 to 200 in 4 frames it passes 125, 150, 175 and 200. Press and release add a frame
    // each, 6 in all.
    const float t = static_cast<float>(i) / static_cast<float>(frameCount);
    p.move({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t});
    frame();
  }
  p.release({x1, y1});
  frame();
}

void Monkey::randomDrag() {
  const float x0 = static_cast<float>(unit() * kWindowW);
  const float y0 = static_cast<float>(unit() * kWindowH);
  if (chance(0.15)) {
    drag(x0, y0, x0, y0, uniform(1, 60));  // a long press
    return;
  }
  // The level list scrolls up and down, so there 70% of the drags keep their x.
  const bool vertical = harness_->screen<LevelScreen>() != nullptr && chance(0.7);
  const float x1 = vertical ? x0 : static_cast<float>(unit() * kWindowW);
  const float y1 = static_cast<float>(unit() * kWindowH);
  drag(x0, y0, x1, y1, uniform(1, 40));
}

void Monkey::scrollTowards(int level) {
  LevelScreen* screen = harness_->screen<LevelScreen>();
  eng::Node* button = screen ? screen->levelButton(level) : nullptr;
  eng::ScrollView* scroll = screen ? screen->scrollView() : nullptr;
  if (!button || !scroll) return tapAnywhere();
  // The clip rectangle is in the scroll view's own coordinates; the transform brings it into the
  // same space as the button's rectangle.
  const eng::Rect clip = scroll->nodeToWorldTransform().applyRect(scroll->clipRect());
  const eng::Rect r = eng::worldRectOf(button);
  const float buttonY = r.minY() + r.size.height / 2;
  // Design y grows upwards: a button above the clip comes into view when the content moves down.
  const bool contentDown = buttonY > clip.maxY();
  // Window y grows downwards, so this point has the smaller y. The 40 units of inset keep both
  // ends of the drag inside the clip.
  const eng::Vec2 top = harness_->platform().designToWindow({clip.minX() + clip.size.width / 2, clip.maxY() - 40});
  const eng::Vec2 bottom = harness_->platform().designToWindow({clip.minX() + clip.size.width / 2, clip.minY() + 40});
  // Far away: a quick flick, so the inertia carries the content; near: a slow drag that stops there.
  const float distance = contentDown ? buttonY - clip.maxY() : clip.minY() - buttonY;
  const bool far = distance > 2 * clip.size.height;
  // A near button gets its distance plus 60, so it comes past the edge, and at least 120: a
  // distance of 100 gives 160, one of 30 gives 120. Neither case exceeds the space between the two
  // points.
  const float span = std::min(bottom.y - top.y, far ? 600.f : std::max(distance + 60.f, 120.f));
  const float from = contentDown ? top.y : bottom.y;
  // The content follows the pointer, so moving it down means starting at the top and dragging to a
  // larger window y.
  const float to = contentDown ? from + span : from - span;
  drag(top.x, from, top.x, to, far ? uniform(3, 6) : uniform(12, 20));
  frames(uniform(10, 60));  // let the inertia settle a little
}

void Monkey::tapControl() {
  struct Candidate {
    std::string name;
    eng::Rect window;
  };
  std::vector<Candidate> all;
  std::vector<Candidate> preferred;
  const LevelScreen* levels = harness_->screen<LevelScreen>();
  // Stays 0 off the level select screen, which also keeps the scrolling branch below from being
  // taken there.
  const int open = levels ? std::min(levels->openLimit(), LevelScreen::kLevelCount) : 0;

  const auto toWindow = [this](const eng::Rect& design) {
    // The design's top left corner (smallest x, largest y) becomes the window rectangle's origin,
    // because the y axis is flipped.
    const eng::Vec2 a = harness_->platform().designToWindow({design.minX(), design.maxY()});
    const eng::Vec2 b = harness_->platform().designToWindow({design.maxX(), design.minY()});
    return eng::Rect{a.x, a.y, b.x - a.x, b.y - a.y};
  };
  const auto isPreferred = [this, open](const std::string& name) {
    if (name == "play" || name == "next" || name == "ad:close" || name.rfind("tube:", 0) == 0) return true;
    // Locked levels are not preferred but stay in the full list, so they still get tapped at
    // times.
    if (name.rfind("level:", 0) == 0) return std::atoi(name.c_str() + 6) <= open;
    // Curiosity: a control hardly ever tapped (theme, skip, back, yes...) leads somewhere not seen yet.
    const auto it = tapped_.find(name);
    return it == tapped_.end() || it->second < 3;
  };
  const auto add = [&](const std::string& name, const eng::Rect& window) {
    const float cx = window.minX() + window.size.width / 2;
    const float cy = window.minY() + window.size.height / 2;
    // A control whose centre lies outside the window is no candidate. For a level button this
    // leads to the scrolling below.
    if (cx < 0 || cy < 0 || cx >= kWindowW || cy >= kWindowH) return;
    all.push_back({name, window});
    if (isPreferred(name)) preferred.push_back({name, window});
  };

  for (eng::Node* n : eng::visibleNamedNodes(eng::Director::getInstance()->getRunningScene()))
    if (eng::isReachable(n)) add(n->getName(), toWindow(eng::worldRectOf(n)));
  if (SimAdNetwork* sim = harness_->sim())
    if (const auto close = sim->closeControlRect()) add("ad:close", toWindow(*close));

  // On the level select screen, head for an open level now and then, scrolling to it when needed.
  if (levels && open >= 1 && chance(0.3)) {
    // Half of the time the newest open level, otherwise any open one, so both progress and replays
    // happen.
    const int level = chance(0.5) ? open : uniform(1, open);
    const std::string name = "level:" + std::to_string(level);
    const auto it = std::find_if(all.begin(), all.end(), [&](const Candidate& c) { return c.name == name; });
    if (it == all.end()) {
      note("scroll towards " + name);
      return scrollTowards(level);
    }
    // Narrows the preferred list to this button, yet the choice below still takes the full list in
    // 40% of cases.
    preferred = {*it};
  }
  if (all.empty()) return tapAnywhere();
  const std::vector<Candidate>& from = !preferred.empty() && chance(0.6) ? preferred : all;
  const Candidate& c = from[static_cast<std::size_t>(uniform(0, static_cast<int>(from.size()) - 1))];
  float x = c.window.minX() + c.window.size.width / 2;
  float y = c.window.minY() + c.window.size.height / 2;
  if (chance(0.3)) {
    // Anywhere on the control, edges included.
    x = c.window.minX() + static_cast<float>(unit()) * c.window.size.width;
    y = c.window.minY() + static_cast<float>(unit()) * c.window.size.height;
  }
  // Only a tap that can land counts: one into an input lock or under a full-screen ad is dropped.
  const bool lands = harness_->inputEnabled() && !(harness_->sim() && !harness_->sim()->fullScreenShowing().empty());
  // Levels and tubes are left out because isPreferred() settles them by name before it looks at
  // the counts. Any other control loses its curiosity bonus after three counted taps.
  if (lands && c.name.rfind("level:", 0) != 0 && c.name.rfind("tube:", 0) != 0) ++tapped_[c.name];
  std::ostringstream o;
  o << "tap " << c.name << " at " << static_cast<int>(x) << " " << static_cast<int>(y);
  note(o.str());
  tapPixel(x, y);
}

// Returns false, with no tap and no frame run, when the tube's control is not found, for example
// because the screen has changed.
bool Monkey::tapTube(int tube) {
  const auto r = harness_->controlRect("tube:" + std::to_string(tube));
  if (!r) return false;
  note("tap tube:" + std::to_string(tube) + " (solver)");
  tapPixel(r->minX() + r->size.width / 2, r->minY() + r->size.height / 2);
  return true;
}

void Monkey::solverMove() {
  const PlayArea* play = harness_->screen<PlayArea>();
  if (!play) return tapAnywhere();
  if (play->isLifted()) {
    // Put the lifted ball back first; the solver plans from a board at rest.
    tapTube(play->getLiftedTube());
    waitForInput(60);
    // Fetched again because the frames just run may have replaced or closed the play screen, which
    // would leave the old pointer dangling.
    play = harness_->screen<PlayArea>();
    if (!play || play->isLifted()) return;
  }
  puzzle::SolverBoard board;
  board.tubeCount = play->getTubeCount();
  for (int t = 1; t <= std::min(board.tubeCount, puzzle::kMaxTubes); ++t)
    for (int s = 1; s <= PlayArea::kSlots; ++s)
      board.tubes[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(s - 1)] =
          static_cast<std::uint8_t>(play->colourOf(play->tubeGridAt(t, s)));

  // Plans are kept between calls. A new one is made when the board is not what the last planned
  // move should have left, or when the plan has run out without having failed.
  if (!(board == planBoard_) || (plan_.empty() && !planFailed_)) {
    const auto moves = puzzle::solve(board, kSolverBudget);
    planBoard_ = board;
    plan_ = moves ? *moves : std::vector<puzzle::SolverMove>{};
    planFailed_ = plan_.empty();  // not asked again until the board changes
  }
  if (plan_.empty()) {
    note("solver: no plan within budget");
    // A random tube is tapped instead; once that changes the board, the comparison above asks the
    // solver again.
    if (!tapTube(uniform(1, std::max(1, board.tubeCount)))) tapAnywhere();
    return;
  }
  const puzzle::SolverMove move = plan_.front();
  plan_.erase(plan_.begin());
  // The move is applied to the expected board before it is tapped. If a tap then misses or is
  // dropped, the next call sees a different board and plans afresh.
  puzzle::applyMove(planBoard_, move);
  if (!tapTube(move.from)) return;
  // The second tap has to wait for the lift to finish, or it would fall into the input lock. The
  // wait gives up after 60 frames, one second of game time.
  waitForInput(60);
  if (!tapTube(move.to)) return;
  waitForInput(60);
}
