#include "shell/save_notice.h"

#include <cctype>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/layer_color.h"
#include "engine/core/scene.h"
#include "engine/nodes/label.h"
#include "shell/globals.h"

namespace save_notice {
namespace {

constexpr float kAboveEverything = 4.f;  // global z over the ad cover (3)
constexpr eng::Color4B kPlate{22, 20, 58, 235};
constexpr eng::Size kPlateSize{720, 176};
constexpr float kPlateBottom = 800;  // design units: under the header, over the board's top row
constexpr const char* kFont = "MONTSERRAT-SEMIBOLD.TTF";

std::string& lastSaid() {
  static std::string said;  // the error last reported; empty while saving works
  return said;
}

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

void show(const std::string& title, const std::string& reason) {
  eng::Director* d = eng::Director::getInstance();
  eng::Scene* scene = d->getRunningScene();
  if (!scene || scene->isTransition()) {
    // At launch (or in a fade) there is no screen to show it on yet: the next frame tries again.
    d->getScheduler().scheduleOnce(
        nullptr, [title, reason] { show(title, reason); }, 0, kName);
    return;
  }
  if (eng::Node* old = scene->getChildByName(kName)) old->removeFromParent();
  auto* plate = eng::LayerColor::create(kPlate);
  plate->setName(kName);
  plate->setContentSize(kPlateSize);
  plate->setPosition((d->getWinSize().width - kPlateSize.width) / 2, kPlateBottom);
  plate->setGlobalZOrder(kAboveEverything);
  if (reason.empty()) {
    addLine(plate, title, 32, kPlateSize.height, kPlateSize.height / 2);
  } else {
    addLine(plate, title, 32, 56, kPlateSize.height - 40);
    addLine(plate, reason, 21, 100, 62);
  }
  scene->addChild(plate, 1 << 30);
  plate->runAction(eng::Sequence::create(
      {eng::DelayTime::create(kShownFor), eng::CallFunc::create([plate] { plate->removeFromParent(); })}));
}

}  // namespace

std::string textFor(const eng::KeyValueStore::Status& status) {
  if (status.saved()) return {};
  std::string why = status.lastError.empty() ? "the save file cannot be written" : status.lastError;
  why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  return why + ". The game plays on and saves as soon as it can.";
}

void afterWrite(const eng::KeyValueStore::Status& status) {
  std::string& said = lastSaid();
  if (status.saved()) {
    if (said.empty()) return;
    said.clear();
    show(kSavedAgain, "");
    return;
  }
  const std::string error = status.lastError.empty() ? "unsaved" : status.lastError;
  if (error == said) return;
  said = error;
  show(kCannotSave, textFor(status));
}

void reset() { lastSaid().clear(); }

}  // namespace save_notice
