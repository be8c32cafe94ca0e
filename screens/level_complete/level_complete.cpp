#include "screens/level_complete/level_complete.h"

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/menu_item.h"
#include "engine/nodes/sprite.h"
#include "platform/obj_class.h"
#include "shell/design_scale.h"
#include "shell/globals.h"
#include "shell/popup_parts.h"
#include "shell/store_keys.h"

namespace {
constexpr const char* kAdTimerKey = "LevelComplete::CallFullAds";
}

bool LevelComplete::init() {
  const float h = scale::h();
  const float v = scale::v();
  const eng::Size win = scale::win();

  content_ = popup_parts::addContentLayer(this);
  if (isIphon5) {
    content_->setScaleX(scale::mul(1.2, content_->getScaleX()));
    content_->setScaleY(scale::mul(1.2, content_->getScaleY(), Scale_XY));
  }

  const popup_parts::Backdrop backdrop = popup_parts::makeBackdrop(230);
  backdrop_ = backdrop.item;
  backdropMenu_ = backdrop.menu;
  content_->addChild(backdropMenu_);

  // The card the label and Next stand on; the header card's lower half covers its top edge.
  panel_ = placeSprite(content_, "LCS_Panel.png", {win.width / 2, kPanelY * v}, h, v * Scale_XY);

  box_ = placeSprite(content_, "LCS_Box.png", {win.width / 2, 828 * v}, 0.f, 0.f);
  title_ = placeSprite(content_, "LCS_Text.png", {win.width / 2, 830 * v}, 0.f, 0.f);

  for (eng::Sprite* s : {box_, title_})
    s->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(0.1, h, v * Scale_XY)));

  nextButton_ = popup_parts::imageButton("LCS_Next.png", [this](eng::Ref*) { CallNext(); });
  nextButton_->setName("next");
  nextButton_->setPosition(388 * h, 300 * v);
  nextButton_->setScale(2.f * h, 2.f * v);

  // The level just finished: the unlock below advances SelectedLevel.
  levelLabel_ = eng::Label::createWithTTF(eng::strformat("Level %d Completed", SelectedLevel), popup_parts::kFont, 50,
                                          {}, eng::Label::HAlign::Left, eng::Label::VAlign::Top);
  levelLabel_->setPosition(win.width / 2, 535 * v);
  levelLabel_->setScale(h, v);
  content_->addChild(levelLabel_);

  nextMenu_ = eng::Menu::create({nextButton_});
  nextMenu_->setPosition(0, 0);
  content_->addChild(nextMenu_);

  applyUnlock();

  focus().add(nextButton_);
  focus().startOn(nextButton_);

  finishInit();
  return true;
}

void LevelComplete::applyUnlock() {
  // Done at creation, not on Next: leaving by the back key keeps the unlock.
  // Raised in one transaction that never lowers it: another game on the same save may have opened more.
  const std::int32_t old = SelectedLevel;
  SelectedLevel = old + 1;
  storeRaiseInt(keys::LevelOpen, old + 1);
}

void LevelComplete::CallNext() {
  Tap_Sound();
  // The scene is replaced about 0.2 s from now, so the ad timer must not belong to this popup.
  eng::Director::getInstance()->getScheduler().scheduleOnce(
      nullptr, [] { CallFullAds(); }, kAdDelay, kAdTimerKey);
  const float h = scale::h();
  const float v = scale::v();
  runPressAnimation(nextButton_, scale::mul(1.9, h), scale::mul(1.9, v), 2.f * h, 2.f * v,
                    [] { replaceNow(Screen::Play); });
}

void LevelComplete::CallFullAds() { ObjClass::ShowadmobFullAd(); }

void LevelComplete::onBackKey() { replaceNowAndKeyOff(Screen::LevelSelect); }
