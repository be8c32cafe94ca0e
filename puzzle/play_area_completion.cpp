// Completion: a tube holding four balls of one colour plays its sound and bursts; when all tubes but the
// spare ones are complete the level complete popup comes up a second later.
#include "app/globals.h"
#include "engine/nodes/particle_system.h"
#include "engine/services/audio_engine.h"
#include "engine/services/services.h"
#include "puzzle/play_area.h"
#include "screens/level_complete.h"

bool PlayArea::tubeIsComplete(int tube) const {
  for (int i = 1; i <= kSlots; ++i) {
    for (int j = 1; j <= kSlots; ++j) {
      const int a = tubeGrid[gridIndex(tube, i)];
      const int b = tubeGrid[gridIndex(tube, j)];
      if (b == 0 || !ballsMatch(a, b)) return false;
    }
  }
  return true;
}

void PlayArea::TubeFillCheck(int tube) {
  if (tube < 1 || tube > tubeCount || !tubeIsComplete(tube)) return;
  eng::services().audio().playEffect(kTubeFullSound, false, 1.0f, 0.0f, 1.0f);
  tubeBurst[tube]->resetSystem();
  LevelCompleteCheck();
}

void PlayArea::LevelCompleteCheck() {
  int complete = 0;
  for (int t = 1; t <= tubeCount; ++t) complete += tubeIsComplete(t) ? 1 : 0;
  // Levels 1 and 2 have one spare tube, every later level two.
  const int needed = SelectedPlayArea == 2 || SelectedPlayArea == 3 ? tubeCount - 1 : tubeCount - 2;
  if (complete >= needed) scheduleOnce([this] { ReplaceLevelComplete(); }, kLevelCompleteDelay, "ReplaceLevelComplete");
}

void PlayArea::ReplaceLevelComplete() {
  // A win and a rewarded skip can both ask for the popup (a reward that lands after the player has
  // already won). The popup unlocks the next level, so a second one would skip a level: one is enough.
  if (!hasPopup<LevelComplete>()) addPopup<LevelComplete>();
}
