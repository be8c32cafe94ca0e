#include "shell/notice_plate.h"

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/layer_color.h"
#include "engine/core/scene.h"
#include "engine/nodes/label.h"
#include "shell/globals.h"

namespace notice_plate {
namespace {

constexpr float kAboveEverything = 4.f;  // global z over the ad cover (3)
constexpr eng::Color4B kPlate{22, 20, 58, 235};
constexpr eng::Size kPlateSize{720, 176};
constexpr const char* kFont = "MONTSERRAT-SEMIBOLD.TTF";

// A label as the game's labels are: squeezed by Scale_XY so it looks right on the phone's screen.
eng::Label* addLine(eng::Node* plate, const std::string& text, float size, float boxHeight, float y) {
  eng::Label* label = eng::Label::createWithTTF(text, kFont, size, {kPlateSize.width - 48, boxHeight},
                                                eng::Label::HAlign::Center, eng::Label::VAlign::Center);
  label->setPosition(kPlateSize.width / 2, y);
  label->setScale(1.f, Scale_XY);
  label->setGlobalZOrder(kAboveEverything);
  plate->addChild(label);
  return label;
}

}  // namespace

void show(const std::string& name, const std::string& title, const std::string& detail, double seconds, float bottom) {
  eng::Director* d = eng::Director::getInstance();
  eng::Scene* scene = d->getRunningScene();
  if (!scene || scene->isTransition()) {
    d->getScheduler().scheduleOnce(
        nullptr, [name, title, detail, seconds, bottom] { show(name, title, detail, seconds, bottom); }, 0, name);
    return;
  }
  if (eng::Node* old = scene->getChildByName(name)) old->removeFromParent();
  auto* plate = eng::LayerColor::create(kPlate);
  plate->setName(name);
  plate->setContentSize(kPlateSize);
  plate->setPosition((d->getWinSize().width - kPlateSize.width) / 2, bottom);
  plate->setGlobalZOrder(kAboveEverything);
  if (detail.empty()) {
    addLine(plate, title, 32, kPlateSize.height, kPlateSize.height / 2);
  } else {
    addLine(plate, title, 32, 56, kPlateSize.height - 40);
    addLine(plate, detail, 21, 100, 62);
  }
  scene->addChild(plate, 1 << 30);
  plate->runAction(eng::Sequence::create(
      {eng::DelayTime::create(seconds), eng::CallFunc::create([plate] { plate->removeFromParent(); })}));
}

}  // namespace notice_plate
