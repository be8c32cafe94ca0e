// Completion: a tube holding four balls of one colour plays its sound and bursts; when all tubes but the
// spare ones are complete the level complete popup comes up a second later.
#include <array>

#include "engine/nodes/particle_system.h"
#include "engine/services/audio_engine.h"
#include "engine/services/services.h"
#include "puzzle/rules.h"
#include "screens/play/play_area.h"
#include "shell/globals.h"

bool PlayArea::tubeIsComplete(int tube) const {
  std::array<int, kSlots> colours{};
  for (int s = 1; s <= kSlots; ++s) colours[s - 1] = colourOf(tubeGrid_[gridIndex(tube, s)]);
  return rules::isCompleteTube(colours);
}

void PlayArea::TubeFillCheck(int tube) {
  if (tube < 1 || tube > tubeCount || !tubeIsComplete(tube)) return;
  eng::services().audio().playEffect(kTubeFullSound, false, 1.0f, 0.0f, 1.0f);
  tubeBurst_[tube]->resetSystem();
  LevelCompleteCheck();
}

bool PlayArea::boardIsComplete() const {
  int complete = 0;
  for (int t = 1; t <= tubeCount; ++t) complete += tubeIsComplete(t) ? 1 : 0;
  // The spare tubes follow the band's tube count, which is this board's.
  return complete >= tubeCount - rules::spareTubes(SelectedPlayArea);
}

void PlayArea::LevelCompleteCheck() {
  if (!boardIsComplete()) return;
  // Counted again when the delay ends: an undo, or a ball lifted off a full tube, in that second means the
  // level is not won after all, and the next winning drop asks again.
  scheduleOnce(
      [this] {
        if (boardIsComplete()) ReplaceLevelComplete();
      },
      kLevelCompleteDelay, "ReplaceLevelComplete");
}

void PlayArea::ReplaceLevelComplete() {
  // A win and a rewarded skip can both ask for the popup (a reward that lands after the player has
  // already won). The popup unlocks the next level, so a second one would skip a level: one is enough.
  if (!screen_changes::hasPopup(*this, Popup::LevelComplete)) screen_changes::addPopup(*this, Popup::LevelComplete);
}
