// The play screen's initialisation order and its read accessors.
#include "screens/play/play_area.h"

#include "puzzle/level_bands.h"
#include "puzzle/rules.h"
#include "screens/play/deal_ahead.h"
#include "shell/globals.h"
#include "shell/store_keys.h"

bool PlayArea::init() {
  level_ = SelectedLevel;
  // While the level is built the lifted-ball member carries the theme the balls are drawn in.
  liftedBall_ = storeGetInt(keys::SelectedBall);
  undoAllowance_ = kUndoAllowance;
  lookUpLevelBand();
  createBoardLayer();
  createControls();
  layOutBoard();
  createTubes();
  fitBoardIntoFrame();
  createAdCover();
  runEntranceAnimation();
  schedule([this](float) { BannerShow(); }, 0, "BannerShow");
  // The replay button deals this level again: have that deal ready before it can be tapped.
  scheduleOnce([] { deal_ahead::prepareForLevel(SelectedLevel); }, 0, "DealAhead");
  setUpFocus();
  finishInit();
  return true;
}

void PlayArea::lookUpLevelBand() { SelectedPlayArea = bands::tubeCountToPlay(SelectedLevel, SelectedPlayArea); }

int PlayArea::tubeGridAt(int t, int s) const {
  if (t < 1 || t > tubeCount || s < 1 || s > kSlots) return 0;
  return tubeGrid_[gridIndex(t, s)];
}

int PlayArea::dealtGridAt(int t, int s) const {
  if (t < 1 || t > tubeCount || s < 1 || s > kSlots) return 0;
  return dealtGrid_[gridIndex(t, s)];
}

int PlayArea::dealOrderAt(int j) const { return j >= 0 && j < kPointTableSize ? dealOrder_[j] : 0; }

int PlayArea::colourOf(int ball) const { return rules::colourOfBall(ball, ballCount / kSlots); }

eng::Vec2 PlayArea::slotPointOf(int t, int s) const {
  if (t < 1 || t > tubeCount || s < 1 || s > kSlots) return {};
  // The dealt grid names, for every slot, the deal order entry whose position index is that slot.
  return slotPosition_[dealOrder_[dealtGrid_[gridIndex(t, s)]]];
}

eng::Vec2 PlayArea::tubePositionAt(int t) const {
  return t >= 0 && t < kPointTableSize ? tubePosition_[t] : eng::Vec2{};
}

PlayArea::HistoryRecord PlayArea::historyRecord(int index) const {
  if (index < 0 || index >= kHistorySize) return {};
  return {historyBall_[index],         historyFromTube_[index], historyFromSlot_[index],
          historyFromPosition_[index], historyToTube_[index],   historyToSlot_[index]};
}

eng::Sprite* PlayArea::ballSpriteAt(int j) const { return j >= 0 && j < kBallTableSize ? ballSprite_[j] : nullptr; }

eng::Sprite* PlayArea::tubeSpriteAt(int t) const { return t >= 0 && t < kTubeTableSize ? tubeSprite_[t] : nullptr; }

eng::ParticleSystem* PlayArea::tubeBurstAt(int t) const {
  return t >= 0 && t < kTubeTableSize ? tubeBurst_[t] : nullptr;
}
