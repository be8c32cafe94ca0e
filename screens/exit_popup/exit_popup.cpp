#include "screens/exit_popup/exit_popup.h"

#include "engine/core/action.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/menu_item.h"
#include "engine/nodes/sprite.h"
#include "shell/design_scale.h"
#include "shell/globals.h"
#include "shell/popup_parts.h"

bool Exit_Popup::init() {
  const float h = scale::h();
  const float v = scale::v();

  // On the popup itself, under the content layer, so the content layer's squeeze does not shrink it.
  const popup_parts::Backdrop backdrop = popup_parts::makeBackdrop(230);
  backdrop_ = backdrop.item;
  backdropMenu_ = backdrop.menu;
  addChild(backdropMenu_);

  content_ = popup_parts::addContentLayer(this);
  content_->setScaleY(v * Scale_XY);

  panel_ = placeSprite(content_, "Exit_Popup.png", {395 * h, 526 * v}, h, v);

  question_ = eng::Label::createWithTTF(kQuestion, popup_parts::kFont, 40, {360, 160}, eng::Label::HAlign::Center,
                                        eng::Label::VAlign::Center);
  question_->setPosition(394 * h, 614 * v);
  question_->setScale(h, v);
  question_->setColor({0, 0, 0});
  content_->addChild(question_);

  yesButton_ = popup_parts::imageButton("Exit_Yes.png", [this](eng::Ref*) { CallYes(); });
  yesButton_->setName("yes");
  yesButton_->setPosition(305 * h, 450 * v);
  yesButton_->setScale(0.f);
  noButton_ = popup_parts::imageButton("Exit_No.png", [this](eng::Ref*) { CallNo(); });
  noButton_->setName("no");
  noButton_->setPosition(488 * h, 450 * v);
  noButton_->setScale(0.f);

  buttonMenu_ = eng::Menu::create({yesButton_, noButton_});
  buttonMenu_->setPosition(0, 0);
  content_->addChild(buttonMenu_);

  for (eng::MenuItemImage* b : {yesButton_, noButton_})
    b->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.3), eng::EaseBackOut::create(eng::ScaleTo::create(0.2, h, v))}));

  // No is the safe answer.
  focus().add({yesButton_, noButton_});
  focus().startOn(noButton_);

  finishInit();
  return true;
}

void Exit_Popup::pressThen(eng::MenuItemImage* button, std::function<void()> then) {
  Tap_Sound();
  const float h = scale::h();
  const float v = scale::v();
  runPressAnimation(button, scale::mul(0.9, h), scale::mul(0.9, v), h, v, std::move(then));
}

void Exit_Popup::CallYes() {
  pressThen(yesButton_, [] { fadeTo(Screen::LevelSelect); });
}

void Exit_Popup::CallNo() {
  pressThen(noButton_, [this] {
    // The play screen switched its key listener off when it opened us; give the back key back with the
    // board, rather than leaving it dead until the next ball is lifted. Gone first, so the screen is no
    // longer covered when it takes the key back.
    auto* screen = dynamic_cast<ScreenLayer*>(getParent());
    removeFromParent();
    if (screen) screen->KeyBackOn();
  });
}
