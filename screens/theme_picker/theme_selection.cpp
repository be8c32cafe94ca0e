/*
 * Builds the popup's buttons from the store's unlock flags, then turns taps into either an
 * immediate selection or a wait for a rewarded video. A tap on a locked button records the pending
 * theme and starts per-frame polling beside a timeout. Polling reads two globals, isVideoRunning
 * and isVideoFlag, and the first one found set ends it and writes the unlock to the store. Button
 * images and tags follow the store, so a change there shows only once ChnageTexture runs.
 */
#include "screens/theme_picker/theme_selection.h"

#include "engine/nodes/menu.h"
#include "engine/nodes/menu_item.h"
#include "engine/nodes/sprite.h"
#include "platform/obj_class.h"
#include "shell/design_scale.h"
#include "shell/globals.h"
#include "shell/popup_parts.h"
#include "shell/store_keys.h"

namespace {
constexpr const char* kVideoIcon = "TS_Icon_Video.png";
// Slot 0 is a filler, so a theme number indexes both icon tables directly.
constexpr const char* kPlainIcon[] = {"", "TS_Icon_1.png", "TS_Icon_2.png", "TS_Icon_3.png"};
constexpr const char* kSelectedIcon[] = {"", "TS_Icon_Selected_1.png", "TS_Icon_Selected_2.png",
                                         "TS_Icon_Selected_3.png"};
// Indexed by theme number minus one, the same numbering as pendingTheme_: theme 3 uses slot 2,
// ThemeUnLock2.
constexpr const char* kUnlockKey[] = {"", keys::ThemeUnLock1, keys::ThemeUnLock2};
constexpr const char* kVideoTimeoutKey = "Video_NotAvailable";

// Keeps the global and the stored choice in step. The number isn't checked here; the callers pass
// only 1 to 3.
void selectBall(int t) {
  SelectedBall = t;
  storeSetInt(keys::SelectedBall, t);
}
}  // namespace

bool Theme_Selection::init() {
  const float h = scale::h();
  const float v = scale::v();

  content_ = popup_parts::addContentLayer(this);
  if (isIphon5) content_->setScaleY(content_->getScaleY() * Scale_XY);

  const popup_parts::Backdrop backdrop = popup_parts::makeBackdrop(220);
  backdrop_ = backdrop.item;
  backdropMenu_ = backdrop.menu;
  content_->addChild(backdropMenu_);

  panel_ = placeSprite(content_, "TS_Popup.png", {390 * h, 533 * v}, h, v);

  theme1_ = popup_parts::imageButton(kPlainIcon[1], [this](eng::Ref*) { BtnClick1(); });
  theme1_->setPosition(195 * h, 476 * v);
  theme1_->setScale(h, v);

  theme2_ = popup_parts::imageButton(kVideoIcon, [this](eng::Ref*) { BtnClick2(); });
  theme2_->setPosition(400 * h, 476 * v);
  theme2_->setScale(h, v);
  theme2_->setTag(kLockedTag);

  theme3_ = popup_parts::imageButton(kVideoIcon, [this](eng::Ref*) { BtnClick3(); });
  theme3_->setPosition(605 * h, 476 * v);
  theme3_->setScale(h, v);
  theme3_->setTag(kLockedTag);

  closeButton_ = popup_parts::imageButton("TS_Close.png", [this](eng::Ref*) { CloseAction(); });
  closeButton_->setPosition(712 * h, 728 * v);
  closeButton_->setScale(h, v);

  closeButton_->setName("close");
  theme1_->setName("theme:1");
  theme2_->setName("theme:2");
  theme3_->setName("theme:3");

  buttonMenu_ = eng::Menu::create({closeButton_, theme1_, theme2_, theme3_});
  buttonMenu_->setPosition(0, 0);
  content_->addChild(buttonMenu_);

  // Unlocks are applied here as well as in ChnageTexture, because that returns early when
  // SelectedBall is outside 1..3 and the buttons would then stay locked.
  if (storeGetBool(keys::ThemeUnLock1)) {
    theme2_->setTag(kUnlockedTag);
    popup_parts::setBothImages(theme2_, kPlainIcon[2]);
  }
  if (storeGetBool(keys::ThemeUnLock2)) {
    theme3_->setTag(kUnlockedTag);
    popup_parts::setBothImages(theme3_, kPlainIcon[3]);
  }
  ChnageTexture(SelectedBall);

  focus().add({closeButton_, theme1_, theme2_, theme3_});
  focus().startOn(themeButton(SelectedBall));

  finishInit();
  return true;
}

eng::MenuItemImage* Theme_Selection::themeButton(int t) const {
  switch (t) {
    case 1: return theme1_;
    case 2: return theme2_;
    case 3: return theme3_;
    default: return nullptr;
  }
}

// Theme 1 has no lock, so it is redrawn for each valid t. With theme 2 unlocked and theme 3
// locked, t = 3 leaves 1 and 2 plain and 3 on its video icon, so no button looks selected.
void Theme_Selection::ChnageTexture(int t) {
  if (t < 1 || t > 3) return;
  popup_parts::setBothImages(theme1_, t == 1 ? kSelectedIcon[1] : kPlainIcon[1]);
  // A theme still locked in the store keeps its video icon and tag, whatever t is.
  for (int theme = 2; theme <= 3; ++theme) {
    if (!storeGetBool(kUnlockKey[theme - 1])) continue;
    eng::MenuItemImage* button = themeButton(theme);
    button->setTag(kUnlockedTag);
    popup_parts::setBothImages(button, t == theme ? kSelectedIcon[theme] : kPlainIcon[theme]);
  }
}

void Theme_Selection::BtnClick1() {
  Tap_Sound();
  selectBall(1);
  ChnageTexture(1);
}

void Theme_Selection::BtnClick2() { clickLocked(2); }

void Theme_Selection::BtnClick3() { clickLocked(3); }

void Theme_Selection::clickLocked(int t) {
  Tap_Sound();
  // The button's tag decides, not the store, so an unlock takes effect for taps only once the tag
  // has been changed.
  if (themeButton(t)->getTag() == kLockedTag) {
    // A second request while one is pending takes over: new pending theme, fresh 10 s.
    pendingTheme_ = t - 1;
    Replace_Video();
    return;
  }
  selectBall(t);
  ChnageTexture(t);
}

void Theme_Selection::Replace_Video() {
  ObjClass::registerNewListener();
  // Cleared before the request, so that a value left from before isn't taken for this request's
  // reward. isVideoFlag is left as it is, for update to find.
  isVideoRunning = false;
  ObjClass::rewardAd();
  scheduleUpdate();
  scheduleOnce([this] { Video_NotAvailable(); }, kVideoWait, kVideoTimeoutKey);
}

// Either branch stops the polling, so one request is paid out once. The timeout stays scheduled
// even so, and clears the flags when it fires.
void Theme_Selection::update(float) {
  if (pendingTheme_ < 1 || pendingTheme_ > 2) return;
  const int theme = pendingTheme_ + 1;
  if (isVideoRunning) {
    // A reward for this request: unlock, select and show it in one go.
    isVideoRunning = false;
    isVideoFlag = 0;
    unscheduleUpdate();
    selectBall(theme);
    // Must come before ChnageTexture, which skips a theme the store still has as locked.
    storeSetBool(kUnlockKey[pendingTheme_], true);
    ChnageTexture(theme);
  } else if (isVideoFlag == 1) {
    // A reward left over from an earlier wait: it pays for the unlock, but the theme is neither selected
    // nor redrawn until the next ChnageTexture reads the store.
    unscheduleUpdate();
    isVideoFlag = 0;
    storeSetBool(kUnlockKey[pendingTheme_], true);
  }
}

// Clears both flags so that a result already reported can't pay for a later request. pendingTheme_
// keeps its value, which has no effect until polling starts again.
void Theme_Selection::Video_NotAvailable() {
  unscheduleUpdate();
  isVideoFlag = 0;
  isVideoRunning = false;
}

void Theme_Selection::CloseAction() { removeFromParent(); }
