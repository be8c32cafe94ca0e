/*
 * Plays a range of levels through the real user interface and checks the game against a solver at
 * each move. run goes from the home screen to the level select and picks the first level, then
 * alternates winLevel, which solves the dealt board and taps out its moves, with waitForLevel,
 * which closes ads and waits for the next play screen. A failed check ends in fail, which throws a
 * Fault with a dump of the state; run catches it and still fills in the totals. Because fail does
 * not return, the code after a check relies on what was checked.
 */
#include "automation/level_bot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/node_query.h"
#include "engine/nodes/label.h"
#include "engine/nodes/scroll_view.h"
#include "engine/services/key_value_store.h"
#include "platform/desktop/sim_ad_network.h"
#include "puzzle/rules.h"
#include "puzzle/solver.h"
#include "screens/level_complete/level_complete.h"
#include "screens/play/play_area.h"
#include "shell/globals.h"
#include "shell/store_keys.h"

namespace bot {

namespace {

// Caps the drags in scrollIntoView, so a button that does not become reachable ends in a failure
// instead of an endless loop.
constexpr int kMaxScrollDrags = 40;

/// The board as the solver sees it, straight from the play screen's tube grid; an empty string when the
/// grid holds a proper board (every ball once, no gaps, nothing lifted), else what is wrong with it.
std::string readBoard(const PlayArea& p, puzzle::SolverBoard& board) {
  const int tubes = p.getTubeCount();
  const int balls = p.getBallCount();
  // The solver board has room for kMaxTubes tubes, and the colour count below is a division that
  // must come out whole, so other counts are refused before anything is read.
  if (tubes < 2 || tubes > puzzle::kMaxTubes || balls < rules::kSlots || balls % rules::kSlots != 0)
    return "no board (" + std::to_string(tubes) + " tubes, " + std::to_string(balls) + " balls)";
  if (p.isLifted()) return "a ball is lifted";
  const int colours = balls / rules::kSlots;
  board = {};
  board.tubeCount = tubes;
  // Indexed directly by ball id, which starts at 1, hence the extra element; entry 0 stays unused.
  std::vector<int> seen(static_cast<std::size_t>(balls) + 1, 0);
  for (int t = 1; t <= tubes; ++t) {
    // Once an empty slot is met, a ball higher in the same tube is an error: with slot 1 filled, 2
    // empty and 3 filled, the message names a gap below slot 3.
    bool gap = false;
    for (int s = 1; s <= PlayArea::kSlots; ++s) {
      const int id = p.tubeGridAt(t, s);
      if (id == 0) {
        gap = true;
        continue;
      }
      if (gap) return "tube " + std::to_string(t) + " has a gap below slot " + std::to_string(s);
      // This range test must come before id is used as an index into seen.
      if (id < 1 || id > balls) return "ball id " + std::to_string(id) + " in tube " + std::to_string(t);
      if (++seen[static_cast<std::size_t>(id)] > 1) return "ball " + std::to_string(id) + " stands twice";
      // Tubes and slots count from 1 on the screen and from 0 in the solver board. The board gets
      // colours rather than ids, so balls of one colour are interchangeable in it.
      board.tubes[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(s - 1)] =
          static_cast<std::uint8_t>(rules::colourOfBall(id, colours));
    }
  }
  for (int id = 1; id <= balls; ++id)
    if (seen[static_cast<std::size_t>(id)] == 0) return "ball " + std::to_string(id) + " is missing";
  return "";
}

// Prints each tube's colours bottom to top, stopping at the first 0, which marks an empty slot. A
// first tube holding 3 and 1 and an empty second one give 1:[3,1] 2:[]. The int cast keeps
// byte-sized colours from being printed as characters.
std::string describe(const puzzle::SolverBoard& b) {
  std::ostringstream os;
  for (int t = 0; t < b.tubeCount; ++t) {
    os << (t ? " " : "") << t + 1 << ":[";
    for (int s = 0; s < rules::kSlots && b.tubes[t][s]; ++s) os << (s ? "," : "") << int(b.tubes[t][s]);
    os << "]";
  }
  return os.str();
}

// Starts at the parent, so a scroll view passed in is not its own answer; a null node or no
// enclosing view gives null.
eng::ScrollView* scrollViewAbove(eng::Node* n) {
  for (eng::Node* p = n ? n->getParent() : nullptr; p; p = p->getParent())
    if (auto* v = dynamic_cast<eng::ScrollView*>(p)) return v;
  return nullptr;
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g s", s);
  return text;
}

eng::Node* named(const std::string& name) {
  return eng::findTopmostVisibleNamed(eng::Director::getInstance()->getRunningScene(), name);
}

}  // namespace

GameHarness::Options harnessOptionsFor(const LevelBotOptions& options) {
  GameHarness::Options o;
  o.seed = options.seed;
  // From level 1 the game's own first-run seeding is enough, so no hook is set; a later start
  // needs its level open in the store before the launch.
  if (options.from > 1) {
    const int open = options.from;
    // The level is captured by value because the hook runs later, in the harness constructor, when
    // this function has returned.
    o.beforeLaunch = [open](eng::HeadlessPlatform& p) {
      // A set first-run marker keeps the launch from seeding its defaults, so seed them here.
      eng::KeyValueStore& s = p.store();
      s.setBool(keys::FirstTimeLaunch, true);
      s.setInt(keys::LevelOpen, open);
      s.setInt(keys::SelectedBall, 1);
      s.setBool(keys::ThemeUnLock1, false);
      s.setBool(keys::ThemeUnLock2, false);
    };
  }
  return o;
}

LevelBot::LevelBot(GameHarness& harness, LevelBotOptions options) : h_(harness), o_(std::move(options)) {}

// Null while a transition runs or another screen is in front, so it has to be fetched afresh after
// a screen change.
PlayArea* LevelBot::play() const { return h_.screen<PlayArea>(); }

// A zero current_ leaves out the level prefix. The state is gathered before the throw, so the
// message shows the game as it stood at the failure.
void LevelBot::fail(const std::string& what) const {
  throw Fault{(current_ ? "level " + std::to_string(current_) + ": " : std::string()) + what + "\n  " + state()};
}

std::string LevelBot::state() const {
  std::ostringstream os;
  char t[32];
  std::snprintf(t, sizeof t, "%.3f s", h_.time());
  os << "at game time " << t << ": scene " << h_.sceneName();
  if (eng::Director::getInstance()->pendingScene()) os << " (a scene change pending)";
  os << ", input " << (h_.inputEnabled() ? "on" : "off") << ", SelectedLevel " << SelectedLevel << ", LevelOpen "
     << h_.platform().store().getInt(keys::LevelOpen);
  if (h_.popupCount<LevelComplete>()) os << ", level complete popup up";
  if (h_.sim() && !h_.sim()->fullScreenShowing().empty())
    os << ", full-screen ad '" << h_.sim()->fullScreenShowing() << "' up";
  if (const PlayArea* p = play()) {
    os << "\n  board: " << p->getTubeCount() << " tubes, " << p->getBallCount() << " balls, history top "
       << p->getHistoryTop();
    if (p->isLifted())
      os << ", ball " << p->getLiftedBall() << " lifted from tube " << p->getLiftedTube() << " slot "
         << p->getLiftedSlot();
    os << "\n  ball ids by tube (bottom to top):";
    for (int tube = 1; tube <= p->getTubeCount(); ++tube) {
      os << " " << tube << ":[";
      for (int s = 1; s <= PlayArea::kSlots; ++s)
        if (const int id = p->tubeGridAt(tube, s)) os << (s > 1 ? "," : "") << id;
      os << "]";
    }
  }
  return os.str();
}

void LevelBot::waitForInputOrFail(const std::string& doing) {
  if (!h_.waitForInput(o_.inputLimit)) fail("input did not come back within " + seconds(o_.inputLimit) + " " + doing);
}

// The lookup by name can also find a control that its scroll view clips, so reachability is a
// separate test before the tap.
void LevelBot::tapOrFail(const std::string& control) {
  eng::Node* n = named(control);
  if (!n) fail("control '" + control + "' is not on screen");
  if (!eng::isReachable(n)) fail("control '" + control + "' is outside its scroll view");
  if (!h_.tapControl(control)) fail("control '" + control + "' could not be tapped");
}

void LevelBot::closeInterstitial() {
  SimAdNetwork* ads = h_.sim();
  const auto close = ads ? ads->closeControlRect() : std::nullopt;
  if (!close) return;
  // The X, as a player taps it: press and release on the close control.
  const eng::Vec2 px =
      h_.platform().designToWindow({close->minX() + close->size.width / 2, close->minY() + close->size.height / 2});
  h_.tap(px.x, px.y);
  // The tap has run one frame, and the ad must be gone by the end of it; only then is it counted
  // as closed.
  if (!ads->fullScreenShowing().empty()) fail("the full-screen ad did not close on a tap on its X");
  ++r_.interstitialsClosed;
}

void LevelBot::toLevelSelect() {
  waitForInputOrFail("on the home screen");
  if (h_.sceneName() != "MainScreen") fail("the game did not start on the home screen");
  tapOrFail("play");
  const double end = h_.time() + o_.inputLimit;
  // The new scene can be running while its input is still off, so the scene's name alone does not
  // end the wait.
  while ((h_.sceneName() != "LevelScreen" || eng::Director::getInstance()->pendingScene() || !h_.inputEnabled()) &&
         h_.time() < end)
    h_.step();
  if (h_.sceneName() != "LevelScreen" || !h_.inputEnabled()) fail("Play did not lead to the level select screen");
}

void LevelBot::scrollIntoView(const std::string& control) {
  for (int i = 0; i < kMaxScrollDrags; ++i) {
    eng::Node* n = named(control);
    if (!n) fail("control '" + control + "' is not on screen");
    if (eng::isReachable(n)) return;
    eng::ScrollView* view = scrollViewAbove(n);
    if (!view) fail("control '" + control + "' is clipped but in no scroll view");
    const eng::Rect clip = view->nodeToWorldTransform().applyRect(view->clipRect());
    const eng::Rect r = eng::worldRectOf(n);
    const float centreY = clip.minY() + clip.size.height / 2;
    // Move the content so the button comes to the middle, at most 60 % of the view per drag, slowly, so
    // the fling after the release stays short.
    const float dy =
        std::clamp(centreY - (r.minY() + r.size.height / 2), -0.6f * clip.size.height, 0.6f * clip.size.height);
    // The drag is centred on the view's middle, so even at the 60 % cap both ends stay 20 % inside
    // its edges. With the view from y 100 to 600 and the button's centre at -150, dy is 500,
    // clamped to 300, and the drag runs from y 200 to 500.
    const eng::Vec2 from{clip.minX() + clip.size.width / 2, centreY - dy / 2};
    const eng::Vec2 to{from.x, from.y + dy};
    h_.drag(h_.platform().designToWindow(from), h_.platform().designToWindow(to), 1.5);
    // Lets the fling die down before the next pass measures the button, whose rectangle would
    // otherwise still be changing.
    const double end = h_.time() + o_.inputLimit;
    while ((view->isMoving() || view->isDragging()) && h_.time() < end) h_.step();
  }
  fail("control '" + control + "' could not be scrolled into view");
}

void LevelBot::chooseLevel(int level) {
  const std::string control = "level:" + std::to_string(level);
  scrollIntoView(control);
  tapOrFail(control);
}

// notBefore is the earliest game time at which the level may count as ready. When it lies ahead,
// the time limit starts from it, so the deliberate wait does not use up the limit.
void LevelBot::waitForLevel(int level, double notBefore) {
  // Ready: the level's play screen is running with no popup and no scene change pending, takes input, and
  // every interstitial asked for on the way (at the choice, or half a second after Next) has been closed.
  const double end = std::max(h_.time(), notBefore) + o_.inputLimit;
  for (;;) {
    if (h_.sim() && !h_.sim()->fullScreenShowing().empty()) {
      closeInterstitial();
      continue;
    }
    const PlayArea* p = play();
    const bool ready = p && h_.popupCount<LevelComplete>() == 0 && !eng::Director::getInstance()->pendingScene() &&
                       h_.inputEnabled() && h_.time() >= notBefore;
    if (ready) break;
    if (h_.time() >= end) fail("the play screen of level " + std::to_string(level) + " did not come up and take input");
    h_.step();
  }
  // The loop's own p is out of scope, and since ready held, play() is not null here. For level 12
  // both SelectedLevel and the caption "L-12" must agree, as the variable alone does not show
  // which level the screen displays.
  const PlayArea* p = play();
  const std::string caption = "L-" + std::to_string(level);
  if (SelectedLevel != level || !p->getLevelLabel() || p->getLevelLabel()->getString() != caption)
    fail("the play screen is not level " + std::to_string(level) + " (caption '" +
         (p->getLevelLabel() ? p->getLevelLabel()->getString() : std::string()) + "')");
}

// Waits until input is on again, so that a following tap is not sent while the game ignores
// touches.
void LevelBot::tapTube(int tube) {
  tapOrFail("tube:" + std::to_string(tube));
  waitForInputOrFail("after a tap on tube " + std::to_string(tube));
}

// Solves the board once, then taps each move as a lift and a drop and applies the same move to its
// own copy. After each drop the screen's grid is read again and must equal that copy, so a
// difference is reported at the move that caused it. It ends with the popup, the progress it must
// have made and the tap on Next.
LevelRecord LevelBot::winLevel(int level) {
  current_ = level;
  PlayArea* p = play();
  const double start = h_.time();
  puzzle::SolverBoard board;
  if (const std::string bad = readBoard(*p, board); !bad.empty()) fail("the dealt board is broken: " + bad);
  if (puzzle::isWon(board)) fail("the board is dealt already won");
  const auto moves = puzzle::solve(board);
  if (!moves) fail("the solver finds no win from the board as dealt: " + describe(board));

  LevelRecord rec{level, board.tubeCount, 0, 0};
  for (const puzzle::SolverMove& m : *moves) {
    const std::string move =
        "move " + std::to_string(rec.moves + 1) + " (" + std::to_string(m.from) + " -> " + std::to_string(m.to) + ")";
    if (h_.popupCount<LevelComplete>()) fail("the level complete popup came up before " + move);
    tapTube(m.from);
    if (!p->isLifted() || p->getLiftedTube() != m.from) fail("the lift of " + move + " did not happen");
    // The id has to be read between the two taps, since nothing is lifted after the drop. The
    // board comparison below sees only colours, so this id is what shows that the very ball lifted
    // has landed.
    const int ball = p->getLiftedBall();
    tapTube(m.to);
    if (p->isLifted()) fail("the drop of " + move + " did not happen");
    int top = 0;
    // Going upwards, the last occupied slot wins: ids 7, 12, 0 from the bottom leave top at 12.
    for (int s = 1; s <= PlayArea::kSlots; ++s)
      if (p->tubeGridAt(m.to, s)) top = p->tubeGridAt(m.to, s);
    if (top != ball)
      fail("after " + move + " ball " + std::to_string(ball) + " is not on top of tube " + std::to_string(m.to));
    puzzle::applyMove(board, m);
    puzzle::SolverBoard now;
    if (const std::string bad = readBoard(*p, now); !bad.empty()) fail("after " + move + ": " + bad);
    if (!(now == board)) fail("after " + move + " the board is " + describe(now) + ", expected " + describe(board));
    ++rec.moves;
    ++r_.movesTapped;
  }
  if (!puzzle::isWon(board)) fail("the solver's moves did not win the board: " + describe(board));

  // The popup is due one second after the winning drop.
  const double wait = PlayArea::kLevelCompleteDelay + o_.inputLimit;
  const double end = h_.time() + wait;
  while (!h_.popup<LevelComplete>() && h_.time() < end) h_.step();
  LevelComplete* popup = h_.popup<LevelComplete>();
  if (!popup) fail("no level complete popup within " + seconds(wait) + " of the winning drop");
  if (h_.popupCount<LevelComplete>() != 1) fail("more than one level complete popup");
  puzzle::SolverBoard shown;
  // Time has passed since the check after the last move, so the grid is read once more under the
  // popup.
  if (const std::string bad = readBoard(*p, shown); !bad.empty() || !puzzle::isWon(shown))
    fail("the level complete popup is over a board that is not won: " + (bad.empty() ? describe(shown) : bad));
  const std::string label = "Level " + std::to_string(level) + " Completed";
  if (!popup->levelLabel() || popup->levelLabel()->getString() != label)
    fail("the popup says '" + (popup->levelLabel() ? popup->levelLabel()->getString() : std::string()) + "', not '" +
         label + "'");
  if (SelectedLevel != level + 1) fail("the popup did not advance SelectedLevel");
  // After a win on level 5, SelectedLevel must be exactly 6, while a stored LevelOpen above 6 also
  // passes.
  if (h_.platform().store().getInt(keys::LevelOpen) < level + 1) fail("the popup did not unlock the next level");

  waitForInputOrFail("on the level complete popup");
  if (!o_.shotsDir.empty()) {
    char file[32];
    // Three digits make the files sort in level order: level 7 gives /level-007.png. The leading
    // slash joins the name to shotsDir.
    std::snprintf(file, sizeof file, "/level-%03d.png", level);
    if (!h_.platform().screenshot(o_.shotsDir + file)) fail("the screenshot " + o_.shotsDir + file + " failed");
    ++r_.screenshots;
  }
  tapOrFail("next");
  // Game time stands still while the solver runs, so this covers play only, from the dealt board
  // to the end of the Next tap's frame.
  rec.gameSeconds = h_.time() - start;
  return rec;
}

LevelBotResult LevelBot::run() {
  const auto wallStart = std::chrono::steady_clock::now();
  const double gameStart = h_.time();
  r_ = {};
  try {
    if (o_.from < 1 || o_.from > kLastLevel - 1 || o_.to < o_.from || o_.to > kLastLevel)
      throw Fault{"levels " + std::to_string(o_.from) + " to " + std::to_string(o_.to) +
                  " are not a range the bot can play (from 1..335, to from..336)"};
    toLevelSelect();
    if (h_.platform().store().getInt(keys::LevelOpen) < o_.from)
      fail("level " + std::to_string(o_.from) + " is not open");
    chooseLevel(o_.from);
    waitForLevel(o_.from, h_.time());
    for (int level = o_.from; level <= o_.to; ++level) {
      const LevelRecord rec = winLevel(level);
      // The Next tap is the last thing winLevel does, so the ad delay below counts from it.
      const double nextTap = h_.time();
      // Recorded before the wait for the following level, so a fault in that wait leaves this win
      // in the result.
      r_.levels.push_back(rec);
      ++r_.levelsWon;
      if (onLevelWon) onLevelWon(rec);
      // Next starts the following level at once and asks for an interstitial half a second after the tap.
      current_ = level + 1;
      // This also runs after the last level asked for, so the screen following it must come up
      // too. With the tap at 100.0 s and half a second of ad delay, the level counts as ready from
      // about 100.517 s, one frame after the ad is due.
      waitForLevel(level + 1, nextTap + LevelComplete::kAdDelay + eng::HeadlessPlatform::kFrame);
    }
  } catch (const Fault& f) {
    // The totals below are filled in on this path too, so a failed run still reports how far it
    // got.
    r_.fault = f.what;
  }
  r_.gameSeconds = h_.time() - gameStart;
  // Rounded because a quotient of doubles can fall just under the whole number: 10 s at 1/60 s a
  // frame must give 600, where truncation could give 599.
  r_.frames = std::lround(r_.gameSeconds / eng::HeadlessPlatform::kFrame);
  r_.levelOpen = h_.platform().store().getInt(keys::LevelOpen);
  r_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return r_;
}

LevelBotResult runLevelBot(const LevelBotOptions& options, const std::function<void(const LevelRecord&)>& onLevelWon) {
  const auto wallStart = std::chrono::steady_clock::now();
  // Declared before the bot, so it is destroyed after it; the bot drives this harness throughout.
  GameHarness harness(harnessOptionsFor(options));
  LevelBot b(harness, options);
  b.onLevelWon = onLevelWon;
  LevelBotResult r = b.run();
  // The launch counts too.
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return r;
}

}  // namespace bot
