#include "bench/screens/screen_states.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/director.h"
#include "engine/nodes/particle_system.h"
#include "screens/level_complete/level_complete.h"
#include "screens/play/play_area.h"
#include "shell/globals.h"

namespace bench {
namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "bench_screens: %s\n", what);
  std::exit(1);
}

void require(bool ok, const char* what) {
  if (!ok) fail(what);
}

void settle(GameHarness& game, double seconds) {
  require(game.waitForScene(), "a scene change did not finish");
  require(game.waitForInput(), "input did not come back");
  game.advance(seconds);
}

void toLevelSelect(GameHarness& game) {
  settle(game, 1.0);
  require(game.tapControl("play"), "no play button on the home screen");
  settle(game, 1.0);
  require(game.sceneName() == "LevelScreen", "the play button did not open the level select screen");
}

// ---- The states ---------------------------------------------------------------------------------------

// After one round of the title's blink and the button's pulse (3.2 s), drawn: a player looking at the
// screen sees them again and again, and that is what is measured.
void enterHome(GameHarness& game) {
  settle(game, 1.5);
  eng::Director::getInstance()->setDrawEnabled(true);
  game.advance(3.3);
}

void enterLevelSelect(GameHarness& game) { toLevelSelect(game); }

// A finger on the level list, moved up 6 pixels every frame: the list follows it, every frame a new
// position. The first frames take the touch over from the button under the finger, unmeasured.
constexpr float kDragX = 288, kDragStartY = 820, kDragStep = 6;
constexpr int kTakeOverFrames = 4;

void enterScrolling(GameHarness& game) {
  toLevelSelect(game);
  game.platform().press({kDragX, kDragStartY});
  for (int i = 1; i <= kTakeOverFrames; ++i) {
    game.platform().move({kDragX, kDragStartY - kDragStep * static_cast<float>(i)});
    game.step();
  }
}

void scrollFrame(GameHarness& game, int i) {
  game.platform().move({kDragX, kDragStartY - kDragStep * static_cast<float>(kTakeOverFrames + 1 + i)});
}

void enterThemePicker(GameHarness& game) {
  toLevelSelect(game);
  require(game.tapControl("theme"), "no theme button on the level select screen");
  game.advance(1.5);
}

void enterPlay334(GameHarness& game) {
  settle(game, 1.0);
  SelectedLevel = 334;
  eng::Director::getInstance()->replaceScene(PlayArea::createScene());
  settle(game, 2.0);  // the balls have dropped in and the banner is up
  require(game.sceneName() == "PlayArea", "level 334 did not start");
}

// Tube 1's top ball lifted and dropped back, again and again: every frame one ball moves (the lift takes
// three frames, the drop three more, then the next tap).
constexpr int kLiftFrames = 3;

void liftFrame(GameHarness& game, int i) {
  if (i % kLiftFrames == 0) game.platform().tap(game.controlCentre("tube:1"));
}

// Level 1 won by its one move; once the popup has popped in, the burst of the tube that completed fires
// again, so the measured frames show the popup over a whole burst (about 1.3 s of sparks).
void enterLevelComplete(GameHarness& game) {
  settle(game, 1.0);
  SelectedLevel = 1;
  eng::Director::getInstance()->replaceScene(PlayArea::createScene());
  settle(game, 1.5);
  require(game.tapControl("tube:2") && (game.advance(0.3), game.tapControl("tube:1")), "level 1 has no tubes 1 and 2");
  game.advance(1.5);
  auto* play = game.screen<PlayArea>();
  require(play && game.popup<LevelComplete>(), "winning level 1 raised no level complete popup");
  eng::ParticleSystem* burst = play->tubeBurstAt(1);
  require(burst != nullptr, "tube 1 has no burst");
  burst->resetSystem();
}

}  // namespace

const std::vector<ScreenState>& screenStates() {
  static const std::vector<ScreenState> states = {
      {"home", "home screen (title fading, play button pulsing)", enterHome, nullptr},
      {"level-select", "level select, still (335 buttons with labels in the scroll view)", enterLevelSelect, nullptr},
      {"level-select-still", "the same, drawn only where it changed: nothing does", enterLevelSelect, nullptr, true},
      {"level-scroll", "level select while a finger drags the list", enterScrolling, scrollFrame},
      {"theme-picker", "theme picker over the level select screen", enterThemePicker, nullptr},
      {"play-334", "play screen of level 334 (15 tubes, 52 balls, banner up)", enterPlay334, nullptr},
      {"play-334-still", "the same, drawn only where it changed: nothing does", enterPlay334, nullptr, true},
      {"play-334-lift", "the same, drawn only where it changed: one ball rises and falls", enterPlay334, liftFrame,
       true},
      {"level-complete", "level complete popup over its tube's burst", enterLevelComplete, nullptr},
  };
  return states;
}

const ScreenState* findScreenState(const std::string& name) {
  for (const ScreenState& s : screenStates())
    if (name == s.name) return &s;
  return nullptr;
}

GameHarness::Options harnessOptions() {
  GameHarness::Options o;
  o.window = {kWindowW, kWindowH};
  o.launch = false;
  return o;
}

}  // namespace bench
