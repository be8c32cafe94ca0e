// The play screen's initialisation order and its read accessors.
#include "puzzle/play_area.h"

#include "app/globals.h"
#include "app/store_keys.h"
#include "puzzle/level_bands.h"

bool PlayArea::init() {
  // While the level is built the lifted-ball member carries the theme the balls are drawn in.
  liftedBall = storeGetInt(keys::SelectedBall);
  undoAllowance = kUndoAllowance;
  lookUpLevelBand();
  createBoardLayer();
  createControls();
  layOutBoard();
  createTubes();
  createAdCover();
  runEntranceAnimation();
  schedule([this](float) { BannerShow(); }, 0, "BannerShow");
  finishInit();
  return true;
}

void PlayArea::lookUpLevelBand() {
  // A level in no band (336, reached by finishing 335) keeps the tube count of the level played before.
  const std::int32_t tubes = bands::tubeCountForLevel(SelectedLevel);
  if (tubes != 0) SelectedPlayArea = tubes;
}

int PlayArea::tubeGridAt(int t, int s) const {
  if (t < 1 || t > tubeCount || s < 1 || s > kSlots) return 0;
  return tubeGrid[gridIndex(t, s)];
}

int PlayArea::dealtGridAt(int t, int s) const {
  if (t < 1 || t > tubeCount || s < 1 || s > kSlots) return 0;
  return dealtGrid[gridIndex(t, s)];
}

int PlayArea::dealOrderAt(int j) const { return j >= 0 && j < kPointTableSize ? dealOrder[j] : 0; }

int PlayArea::colourOf(int ball) const {
  const int colours = ballCount / kSlots;
  if (ball < 1 || ball > ballCount || colours < 1) return 0;
  return (ball - 1) % colours + 1;
}

eng::Vec2 PlayArea::slotPointOf(int t, int s) const {
  if (t < 1 || t > tubeCount || s < 1 || s > kSlots) return {};
  // The dealt grid names, for every slot, the deal order entry whose position index is that slot.
  return slotPosition[dealOrder[dealtGrid[gridIndex(t, s)]]];
}

eng::Vec2 PlayArea::tubePositionAt(int t) const { return t >= 0 && t < kPointTableSize ? tubePosition[t] : eng::Vec2{}; }

PlayArea::HistoryRecord PlayArea::historyRecord(int index) const {
  if (index < 0 || index >= kHistorySize) return {};
  return {historyBall[index],    historyFromTube[index], historyFromSlot[index], historyFromPosition[index],
          historyToTube[index],  historyToSlot[index]};
}

eng::Sprite* PlayArea::ballSpriteAt(int j) const { return j >= 0 && j < kBallTableSize ? ballSprite[j] : nullptr; }

eng::Sprite* PlayArea::tubeSpriteAt(int t) const { return t >= 0 && t < kTubeTableSize ? tubeSprite[t] : nullptr; }

eng::ParticleSystem* PlayArea::tubeBurstAt(int t) const {
  return t >= 0 && t < kTubeTableSize ? tubeBurst[t] : nullptr;
}
