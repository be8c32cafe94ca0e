#include "screens/level_select/level_screen.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/nodes/label.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/sprite.h"
#include "platform/ad_service.h"
#include "platform/obj_class.h"
#include "shell/design_scale.h"
#include "shell/globals.h"
#include "shell/store_keys.h"

namespace {
constexpr const char* kOpenImage = "LS_Level_Open.png";
constexpr const char* kLockedImage = "LS_LockButton.png";
constexpr const char* kFont = "MONTSERRAT-SEMIBOLD.TTF";
}  // namespace

bool LevelScreen::init() {
  const float h = scale::h();
  const float v = scale::v();
  const float S = Scale_XY;

  background_ = addFullWindowSprite("PA_BG.png");
  backButton_ = placeSprite(this, "PA_Back.png", {54 * h, 978 * v}, h, v * S, "back");
  headerPanel_ = placeSprite(this, "PA_BackPanel.png", {385 * h, 981 * v}, h, v * S);
  themeButton_ =
      placeSprite(this, "LS_Ball_Btn.png", {680 * h, 980 * v}, scale::mul(1.3, h), scale::mul(1.3, v, S), "theme");

  title_ = eng::Label::createWithTTF("Level", kFont, 40);
  title_->setPosition(385 * h, 998 * v);
  title_->setScale(h, v * S);
  addChild(title_);

  if (isIphon5) {
    // The extra 13 is in window units, deliberately unscaled.
    headerPanel_->setPosition(385 * h, 981 * v + 13);
  }
  // Written 17 units above the banner's centre, the caption stood on the banner's gold edge and touched the
  // window's top: it sits on the banner's plate instead.
  centreOnBannerPlate(title_, headerPanel_);

  scroll_ = eng::ScrollView::create();
  scroll_->setDirection(eng::ScrollView::Direction::Vertical);
  scroll_->setScale((h + v) / 2);
  scroll_->setBounceEnabled(true);
  scroll_->setTouchEnabled(true);
  scroll_->setPosition(74 * h, 123 * v);
  scroll_->setScrollBarOpacity(0);
  addChild(scroll_);
  scroll_->setContentSize({768, 800});
  scroll_->setScrollBarEnabled(true);

  // Read once: nothing changes "LevelOpen" while this screen is up.
  openLimit_ = storeGetInt(keys::LevelOpen);

  for (int n = 1; n <= kLevelCount; ++n) {
    const bool open = n <= openLimit_;
    const char* image = open ? kOpenImage : kLockedImage;
    eng::Button* button = eng::Button::create(image, image);
    button->setName("level:" + std::to_string(n));
    button->setScale(h, v * S);
    button->setTag(n);
    button->addTouchEventListener(
        [this](eng::Ref* sender, eng::Button::TouchEventType type) { onButtonClick(sender, type); });
    scroll_->addChild(button);

    eng::Label* label = eng::Label::createWithTTF(eng::strformat("%d", n), kFont, 40);
    if (!open) label->setColor(kLockedNumberColour);
    const eng::Size bs = button->getContentSize();
    label->setPosition(bs.width / 2, bs.height / 2);
    label->enableBold();
    button->addChild(label);
    buttons_[n] = button;
    labels_[n] = label;

    if (n % 4 == 0) ++rowCount_;
  }
  rowCount_ += 2;

  const float hb1 = buttons_[1]->getContentSize().height;
  scroll_->setInnerContainerSize(
      {820.f, static_cast<float>(10 * rowCount_) + static_cast<float>(rowCount_) * hb1 + 950.f});
  placeGrid();
  // One wheel notch, one row of the grid.
  scroll_->setWheelStep(buttons_[1]->getPosition().y - buttons_[5]->getPosition().y);

  // The keys reach the open levels only: a locked one does nothing a player could see.
  focus().add({backButton_, themeButton_});
  const int highestOpen = std::min(openLimit_, kLevelCount);
  for (int n = 1; n <= highestOpen; ++n) focus().add(buttons_[n]);
  focus().startOn(levelButton(highestOpen));

  AdService::instance().hide(placement::Home);

  finishInit();
  return true;
}

void LevelScreen::placeGrid() {
  // The truncation to int at every step is part of the layout: positions land on whole content units.
  const float h = scale::h();
  const float v = scale::v();
  const eng::Size b1 = buttons_[1]->getContentSize();
  const float wb1 = b1.width;
  const float hb1 = b1.height;
  const int R = rowCount_;

  std::int32_t x = static_cast<std::int32_t>(wb1 * 0.5);
  std::int32_t y = static_cast<std::int32_t>(static_cast<float>(10 * R + 850) + static_cast<float>(R) * hb1);
  for (int n = 1; n <= kLevelCount; ++n) {
    buttons_[n]->setPosition(static_cast<float>(x) * h, static_cast<float>(y) * v);
    const float wn = buttons_[n]->getContentSize().width;
    x = static_cast<std::int32_t>(static_cast<float>(x) + (wn + 40 * h));
    if (n % 4 == 0) {
      x = static_cast<std::int32_t>(wb1 * 0.5);
      y = static_cast<std::int32_t>(static_cast<float>(y) - (hb1 + 20 * v));
    }
  }
}

void LevelScreen::onButtonClick(eng::Ref* sender, eng::Button::TouchEventType type) {
  // A drag the scroll view takes over arrives as Canceled, so scrolling never starts a level.
  if (type != eng::Button::TouchEventType::Ended) return;
  eng::logLine("Button clicked ENDED");
  auto* button = dynamic_cast<eng::Button*>(sender);
  if (!button) return;
  const int n = button->getTag();
  SelectedLevel = n;
  if (n > openLimit_) return;

  Tap_Sound();
  ObjClass::ShowadmobFullAd();
  const float h = scale::h();
  const float v = scale::v();
  // Input stays on during the animation, and a tap on a locked level still sets SelectedLevel: the level
  // started is the one whose button was pressed, never a locked one tapped in the meantime.
  runPressAnimation(button, scale::mul(0.9, h), scale::mul(0.9, v, Scale_XY), h, v * Scale_XY, [this, n] {
    SelectedLevel = n;
    ReplaceScreen();
  });
}

void LevelScreen::onTouchEnded(eng::Touch* touch, eng::Event* event) {
  ScreenLayer::onTouchEnded(touch, event);
  const float h = scale::h();
  const float v = scale::v();
  const float S = Scale_XY;
  if (hits(backButton_, true)) {
    Tap_Sound();
    Touch_Disable();
    runPressAnimation(backButton_, scale::mul(0.9, h), scale::mul(0.9, v, S), h, v * S, [this] { ReplaceBack(); });
  } else if (hits(themeButton_, true)) {
    // No input lock here: the picker locks input itself once it is built.
    Tap_Sound();
    runPressAnimation(themeButton_, scale::mul(1.2, h), scale::mul(1.2, v, S), scale::mul(1.3, h),
                      scale::mul(1.3, v, S), [this] {
                        // Input stays on while the button animates, so a quick second tap runs a second
                        // animation: it must not stack a second picker over the first.
                        if (!screen_changes::hasPopup(*this, Popup::ThemePicker))
                          screen_changes::addPopup(*this, Popup::ThemePicker);
                      });
  }
}

void LevelScreen::ReplaceScreen() { fadeTo(Screen::Play); }

void LevelScreen::ReplaceBack() { fadeTo(Screen::Home); }

void LevelScreen::onBackKey() { replaceNowAndKeyOff(Screen::Home); }
