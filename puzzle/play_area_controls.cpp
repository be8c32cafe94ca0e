// The controls around the board: back (exit popup), replay, undo with its count, skip by rewarded video,
// the level caption, the banner and its cover, and the back key.
#include <cstdio>
#include <string>

#include "app/design_scale.h"
#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "platform/ad_service.h"
#include "platform/obj_class.h"
#include "puzzle/play_area.h"
#include "screens/exit_popup.h"
#include "screens/level_screen.h"

namespace {

constexpr const char* kBackgroundImage = "PA_BG.png";
constexpr const char* kBackImage = "PA_Back.png";
constexpr const char* kSkipImage = "PA_SkipLevel.png";
constexpr const char* kUndoImage = "PA_Undo.png";
constexpr const char* kReplayImage = "PA_Replay.png";
constexpr const char* kPanelImage = "PA_BackPanel.png";
constexpr const char* kAdCoverImage = "Ad_BlackPart_120.png";
constexpr float kUndoLabelSize = 30.f;
constexpr float kLevelLabelSize = 40.f;
constexpr float kAdCoverZ = 3.0f;

// Takes the position in design units and scales it here. The sprite's own scale, h by v *
// Scale_XY, is also the resting scale that onTouchEnded hands to the press animation, so the two
// must stay equal.
eng::Sprite* addButton(eng::Node* parent, const char* image, float x, float y, const char* name) {
  const float h = scale::h();
  const float v = scale::v();
  return ScreenLayer::placeSprite(parent, image, {x * h, y * v}, h, v * Scale_XY, name);
}

}  // namespace

void PlayArea::createControls() {
  const float h = scale::h();
  const float v = scale::v();

  backgroundSprite = addFullWindowSprite(kBackgroundImage);

  backButton = addButton(this, kBackImage, 54, 978, "back");
  skipLevelButton = addButton(this, kSkipImage, 705, 980, "skip");
  undoButton = addButton(this, kUndoImage, 590, 978, "undo");

  // Reads undoAllowance, which init() must therefore set before it creates the controls.
  undoCountLabel = eng::Label::createWithTTF(std::to_string(undoAllowance), kFont, kUndoLabelSize, {},
                                             eng::Label::HAlign::Left, eng::Label::VAlign::Top);
  undoCountLabel->setPosition(70 * h, 31 * v);
  undoCountLabel->setColor({0, 0, 0});
  // As a child of the button, the count follows the button's press animation, and its position is
  // measured in the button's own space.
  undoButton->addChild(undoCountLabel);

  replayButton = addButton(this, kReplayImage, 128, 978, "replay");

  backPanel = placeSprite(this, kPanelImage, {385 * h, 981 * v}, h, v * Scale_XY);

  char caption[32];
  std::snprintf(caption, sizeof caption, "L-%d", SelectedLevel);
  levelLabel = eng::Label::createWithTTF(caption, kFont, kLevelLabelSize, {}, eng::Label::HAlign::Left,
                                         eng::Label::VAlign::Top);
  levelLabel->setPosition(385 * h, 998 * v);
  levelLabel->setScale(h, v * Scale_XY);
  addChild(levelLabel);

  // The tall-phone layout lifts the header a little, unscaled.
  if (isIphon5) {
    backPanel->setPosition(385 * h, 13 + 981 * v);
    levelLabel->setPosition(385 * h, 7 + 998 * v);
  }
}

void PlayArea::createAdCover() {
  adCover = addFullWindowSprite(kAdCoverImage);
  adCover->setRotation(180);
  adCover->setGlobalZOrder(kAdCoverZ);  // over everything, board included
  adCover->setVisible(true);
}

// Buttons are tried in turn and the first hit ends the handling, so one touch triggers at most one
// action.
void PlayArea::onTouchEnded(eng::Touch* touch, eng::Event*) {
  recordTouch(touch, this);
  const float h = scale::h();
  const float v = scale::v();
  const float pressedX = scale::mul(0.9, h);
  const float pressedY = scale::mul(0.9, v, Scale_XY);
  const float restY = v * Scale_XY;

  if (hits(backButton, true)) {
    Tap_Sound();
    // Touches go off before the animation starts, because the popup is added from its callback and
    // a second tap in between could ask for another one. Undo and skip leave touches on.
    Touch_Disable();
    runPressAnimation(backButton, pressedX, pressedY, h, restY, [this] { ReplaceBack(); });
    return;
  }
  if (hits(replayButton, true)) {
    Tap_Sound();
    Touch_Disable();
    // Restarts the level by building a new scene: SelectedLevel is unchanged, and init() sets the
    // undo allowance afresh. There is no press animation, as this scene is being replaced.
    eng::Director::getInstance()->replaceScene(PlayArea::createScene());
    return;
  }
  if (hits(undoButton, false)) {
    Tap_Sound();
    runPressAnimation(undoButton, pressedX, pressedY, h, restY, [this] { CallUndo(); });
    return;
  }
  if (hits(skipLevelButton, false)) {
    Tap_Sound();
    runPressAnimation(skipLevelButton, pressedX, pressedY, h, restY, [this] { Replace_Video(); });
  }
}

void PlayArea::ReplaceBack() { addPopup<Exit_Popup>(); }

// Starts a wait for the reward: update() polls the video flags every frame until one of them pays
// for the skip or Video_NotAvailable ends the wait after kVideoWait.
void PlayArea::Replace_Video() {
  ObjClass::registerNewListener();
  // Cleared before the ad is requested, so a reward that arrives during the request is not wiped.
  // isVideoFlag is left alone on purpose: a 1 still standing from an earlier reward is picked up
  // by update().
  isVideoRunning = false;
  ObjClass::rewardAd();
  scheduleUpdate();
  scheduleOnce([this] { Video_NotAvailable(); }, kVideoWait, "Video_NotAvailable");
}

void PlayArea::update(float) {
  // The flags are consumed and polling stops before the popup is scheduled, so one reward is not
  // spent again on the next frame. If a win has already brought up the popup,
  // ReplaceLevelComplete() adds no second one.
  if (isVideoRunning) {
    isVideoRunning = false;
    isVideoFlag = 0;
    unscheduleUpdate();
    scheduleOnce([this] { ReplaceLevelComplete(); }, 0, "ReplaceLevelComplete");
  } else if (isVideoFlag == 1) {
    // A reward granted after an earlier wait ended, which no screen took: it pays for this skip.
    unscheduleUpdate();
    isVideoFlag = 0;
    scheduleOnce([this] { ReplaceLevelComplete(); }, 0, "ReplaceLevelComplete");
  }
}

// Both flags are dropped with the wait, so just a reward that lands after this moment can carry
// over to the next skip.
void PlayArea::Video_NotAvailable() {
  unscheduleUpdate();
  isVideoFlag = 0;
  isVideoRunning = false;
}

// init() schedules this with interval 0, so it tries again each frame until the Home placement is
// available, then shows it and unschedules itself. The key must match the one used in init(), or
// the banner would be requested over and over.
void PlayArea::BannerShow() {
  AdService& ads = AdService::instance();
  if (!ads.isAvailable(placement::Home)) return;
  ads.show(placement::Home);
  unschedule("BannerShow");
  adCover->setVisible(true);
}

// Leaves for the level list at once, unlike the on-screen back button, which opens the exit popup
// first.
void PlayArea::onBackKey() { replaceNowAndKeyOff(LevelScreen::createScene()); }
