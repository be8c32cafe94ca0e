// The controls around the board: back (exit popup), replay, undo with its count, skip by rewarded video,
// the level caption, the banner and its cover, and the back key.
#include <cstdio>
#include <string>

#include "engine/core/director.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "platform/ad_service.h"
#include "platform/obj_class.h"
#include "screens/play/play_area.h"
#include "shell/design_scale.h"
#include "shell/globals.h"

namespace {

constexpr const char* kBackgroundImage = "PA_BG.png";
constexpr const char* kBackImage = "PA_Back.png";
constexpr const char* kSkipImage = "PA_SkipLevel.png";
constexpr const char* kUndoImage = "PA_Undo.png";
constexpr const char* kReplayImage = "PA_Replay.png";
constexpr const char* kPanelImage = "PA_BackPanel.png";
constexpr const char* kAdCoverImage = "Ad_BlackBand_120.png";
constexpr float kUndoLabelSize = 30.f;
constexpr float kLevelLabelSize = 40.f;
constexpr float kAdCoverZ = 3.0f;

// Takes x and y in unscaled design units and scales them here, so callers must not scale first.
// Scale_XY goes into the sprite's vertical scale but not into its position.
eng::Sprite* addButton(eng::Node* parent, const char* image, float x, float y, const char* name) {
  const float h = scale::h();
  const float v = scale::v();
  return ScreenLayer::placeSprite(parent, image, {x * h, y * v}, h, v * Scale_XY, name);
}

}  // namespace

void PlayArea::createControls() {
  const float h = scale::h();
  const float v = scale::v();

  backgroundSprite_ = addFullWindowSprite(kBackgroundImage);

  backButton_ = addButton(this, kBackImage, 54, 978, "back");
  skipLevelButton_ = addButton(this, kSkipImage, 705, 980, "skip");
  undoButton_ = addButton(this, kUndoImage, 590, 978, "undo");

  undoCountLabel_ = eng::Label::createWithTTF(std::to_string(undoAllowance_), kFont, kUndoLabelSize, {},
                                              eng::Label::HAlign::Left, eng::Label::VAlign::Top);
  undoCountLabel_->setPosition(70 * h, 31 * v);
  undoCountLabel_->setColor({0, 0, 0});
  undoButton_->addChild(undoCountLabel_);

  replayButton_ = addButton(this, kReplayImage, 128, 978, "replay");

  backPanel_ = placeSprite(this, kPanelImage, {385 * h, 981 * v}, h, v * Scale_XY);

  char caption[32];
  std::snprintf(caption, sizeof caption, "L-%d", SelectedLevel);
  levelLabel_ =
      eng::Label::createWithTTF(caption, kFont, kLevelLabelSize, {}, eng::Label::HAlign::Left, eng::Label::VAlign::Top);
  levelLabel_->setScale(h, v * Scale_XY);
  addChild(levelLabel_);

  // The tall-phone layout lifts the header a little, unscaled.
  if (isIphon5) backPanel_->setPosition(385 * h, 13 + 981 * v);
  // Written 17 units above the banner's centre, the caption stood on the banner's gold edge and touched the
  // window's top: it sits on the banner's plate instead.
  centreOnBannerPlate(levelLabel_, backPanel_);
}

void PlayArea::createAdCover() {
  adCover_ = addFullWindowSprite(kAdCoverImage);
  adCover_->setRotation(180);
  adCover_->setGlobalZOrder(kAdCoverZ);  // over everything, board included
  adCover_->setVisible(true);
}

void PlayArea::setUpFocus() {
  // The tubes are one stop of Tab and the arrows keep to them: a stray arrow never lands on replay.
  focus().add({backButton_, replayButton_, undoButton_, skipLevelButton_});
  constexpr int kBoard = 1;
  for (int t = 1; t <= tubeCount; ++t) focus().add(tubeSprite_[t], kBoard);
  focus().startOn(tubeSprite_[1]);
}

void PlayArea::onTouchEnded(eng::Touch* touch, eng::Event*) {
  // Must come before the hit tests: onTouchBegan left the touch recorded in the board layer's
  // space, while the buttons here are children of this layer.
  recordTouch(touch, this);
  const float h = scale::h();
  const float v = scale::v();
  const float pressedX = scale::mul(0.9, h);
  const float pressedY = scale::mul(0.9, v, Scale_XY);
  const float restY = v * Scale_XY;

  if (hits(backButton_, true)) {
    Tap_Sound();
    // ReplaceBack() doesn't look for an existing popup, so input is locked before the animation to
    // keep a second tap from stacking another one.
    Touch_Disable();
    runPressAnimation(backButton_, pressedX, pressedY, h, restY, [this] { ReplaceBack(); });
    return;
  }
  if (hits(replayButton_, true)) {
    Tap_Sound();
    Touch_Disable();
    // The new screen reads SelectedLevel again in its init(), so replay needs no level passed and
    // starts with fresh history and undo allowance.
    replaceNow(Screen::Play);
    return;
  }
  if (hits(undoButton_, false)) {
    Tap_Sound();
    // Input stays on here, so the undo happens only when the animation ends, on the board as it
    // stands then.
    runPressAnimation(undoButton_, pressedX, pressedY, h, restY, [this] { CallUndo(); });
    return;
  }
  if (hits(skipLevelButton_, false)) {
    Tap_Sound();
    runPressAnimation(skipLevelButton_, pressedX, pressedY, h, restY, [this] { Replace_Video(); });
  }
}

void PlayArea::ReplaceBack() { screen_changes::addPopup(*this, Popup::ExitPopup); }

void PlayArea::Replace_Video() {
  ObjClass::registerNewListener();
  // Cleared before the ad is requested, so the first poll can't mistake an old result for this
  // one. isVideoFlag is left alone because update() accepts a value of 1 as payment.
  isVideoRunning = false;
  ObjClass::rewardAd();
  scheduleUpdate();
  scheduleOnce([this] { Video_NotAvailable(); }, kVideoWait, "Video_NotAvailable");
}

void PlayArea::update(float) {
  if (isVideoRunning) {
    // Both flags are cleared together so that one reward pays for one skip, and polling stops so
    // the popup is requested once.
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

void PlayArea::Video_NotAvailable() {
  unscheduleUpdate();
  isVideoFlag = 0;
  isVideoRunning = false;
}

void PlayArea::BannerShow() {
  AdService& ads = AdService::instance();
  // Returning early leaves the per-frame schedule from init() running, so the check repeats next
  // frame. The key unscheduled below must match the one used there.
  if (!ads.isAvailable(placement::Home)) return;
  ads.show(placement::Home);
  unschedule("BannerShow");
  adCover_->setVisible(true);
}

// Unlike the on-screen back button, the key leaves without the exit popup.
void PlayArea::onBackKey() { replaceNowAndKeyOff(Screen::LevelSelect); }
