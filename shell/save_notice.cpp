#include "shell/save_notice.h"

#include <algorithm>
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
constexpr eng::Size kPlateSize{720, 176};  // the least it is; it grows downwards with its text
constexpr float kPlateTop = 976;           // design units: under the header, over the board's top row
constexpr float kTextWidth = kPlateSize.width - 48;
constexpr float kMargin = 22;  // around the text, inside the plate
constexpr float kGap = 12;     // between the title and the reason
constexpr const char* kFont = "MONTSERRAT-SEMIBOLD.TTF";

std::string& lastSaid() {
  static std::string said;  // the error last reported; empty while saving works
  return said;
}

bool& setAsideTold() {
  static bool told = false;
  return told;
}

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
  eng::Label* top = makeLine(title, 32);
  eng::Label* below = reason.empty() ? nullptr : makeLine(reason, 21);
  const float text = heightOf(top) + (below ? kGap + heightOf(below) : 0);
  const float height = std::max(kPlateSize.height, text + 2 * kMargin);
  auto* plate = eng::LayerColor::create(kPlate);
  plate->setName(kName);
  plate->setContentSize({kPlateSize.width, height});
  plate->setPosition((d->getWinSize().width - kPlateSize.width) / 2, kPlateTop - height);
  plate->setGlobalZOrder(kAboveEverything);
  // The text stands in the middle of the plate, the title over the reason.
  const float textTop = (height + text) / 2;
  top->setPosition(kPlateSize.width / 2, textTop - heightOf(top) / 2);
  plate->addChild(top);
  if (below) {
    below->setPosition(kPlateSize.width / 2, textTop - heightOf(top) - kGap - heightOf(below) / 2);
    plate->addChild(below);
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
  if (!status.setAside.empty() && !setAsideTold()) {
    setAsideTold() = true;
    show(kSetAside, kSetAsideReason);
  }
  std::string& said = lastSaid();
  if (status.saved()) {
    if (said.empty()) return;
    said.clear();
    show(kSavedAgain, "");
    return;
  }
  // Writes the storage has yet to confirm are on their way, not lost: nothing to tell.
  if (!status.failing()) return;
  const std::string error = status.lastError.empty() ? "unsaved" : status.lastError;
  if (error == said) return;
  said = error;
  show(kCannotSave, textFor(status));
}

void reset() {
  lastSaid().clear();
  setAsideTold() = false;
}

}  // namespace save_notice
