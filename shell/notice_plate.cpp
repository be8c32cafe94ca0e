#include "shell/notice_plate.h"

#include <algorithm>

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
constexpr eng::Size kPlateSize{720, 176};  // the least it is; a longer text grows it downwards
constexpr float kTextWidth = kPlateSize.width - 48;
constexpr float kMargin = 22;  // around the text, inside the plate
constexpr float kGap = 12;     // between the title and the detail
constexpr const char* kFont = "MONTSERRAT-SEMIBOLD.TTF";

// A line as the game's labels are, squeezed by Scale_XY so it looks right on the phone's screen, wrapped
// to the plate's width and as tall as its text, so nothing is cut off.
eng::Label* makeLine(const std::string& text, float size) {
  eng::Label* label = eng::Label::createWithTTF(text, kFont, size, {kTextWidth, 0}, eng::Label::HAlign::Center,
                                                eng::Label::VAlign::Top);
  label->setScale(1.f, Scale_XY);
  label->setGlobalZOrder(kAboveEverything);
  return label;
}

float heightOf(const eng::Label* label) { return label->getContentSize().height * Scale_XY; }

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
  eng::Label* top = makeLine(title, 32);
  eng::Label* below = detail.empty() ? nullptr : makeLine(detail, 21);
  const float text = heightOf(top) + (below ? kGap + heightOf(below) : 0);
  const float height = std::max(kPlateSize.height, text + 2 * kMargin);
  // The top stays where a plate of the least height has it; a longer text grows the plate downwards.
  const float plateTop = bottom + kPlateSize.height;
  auto* plate = eng::LayerColor::create(kPlate);
  plate->setName(name);
  plate->setContentSize({kPlateSize.width, height});
  plate->setPosition((d->getWinSize().width - kPlateSize.width) / 2, plateTop - height);
  plate->setGlobalZOrder(kAboveEverything);
  // The text stands in the middle of the plate, the title over the detail.
  const float textTop = (height + text) / 2;
  top->setPosition(kPlateSize.width / 2, textTop - heightOf(top) / 2);
  plate->addChild(top);
  if (below) {
    below->setPosition(kPlateSize.width / 2, textTop - heightOf(top) - kGap - heightOf(below) / 2);
    plate->addChild(below);
  }
  scene->addChild(plate, 1 << 30);
  plate->runAction(eng::Sequence::create(
      {eng::DelayTime::create(seconds), eng::CallFunc::create([plate] { plate->removeFromParent(); })}));
}

}  // namespace notice_plate
