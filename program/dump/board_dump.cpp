#include "program/dump/board_dump.h"

#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/label.h"
#include "program/dump/dump_sections.h"
#include "screens/play/play_area.h"

namespace {

const PlayArea* runningPlayArea() {
  const eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
  if (!scene || scene->isTransition() || scene->getChildren().empty()) return nullptr;
  return dynamic_cast<const PlayArea*>(scene->getChildren().front());
}

nlohmann::json boardSection() {
  const PlayArea* play = runningPlayArea();
  if (!play) return nullptr;
  nlohmann::json tubes = nlohmann::json::array();
  nlohmann::json colours = nlohmann::json::array();
  for (int t = 1; t <= play->getTubeCount(); ++t) {
    nlohmann::json ids = nlohmann::json::array();
    nlohmann::json cols = nlohmann::json::array();
    for (int s = 1; s <= PlayArea::kSlots; ++s) {
      const int ball = play->tubeGridAt(t, s);
      if (ball == 0) continue;
      ids.push_back(ball);
      cols.push_back(play->colourOf(ball));
    }
    tubes.push_back(std::move(ids));
    colours.push_back(std::move(cols));
  }
  nlohmann::json lifted = nullptr;
  if (play->isLifted())
    lifted = {{"ball", play->getLiftedBall()}, {"tube", play->getLiftedTube()}, {"slot", play->getLiftedSlot()}};
  nlohmann::json deal = nlohmann::json::array();
  for (int j = 1; j <= PlayArea::kSlots * play->getTubeCount(); ++j) deal.push_back(play->dealOrderAt(j));
  const eng::Label* label = play->getUndoCountLabel();
  return {
      {"level", play->getLevel()},
      {"tubeCount", play->getTubeCount()},
      {"ballCount", play->getBallCount()},
      {"tubes", std::move(tubes)},
      {"colours", std::move(colours)},
      {"lifted", std::move(lifted)},
      {"historyTop", play->getHistoryTop()},
      {"undoAllowance", play->getUndoAllowance()},
      {"undoLabel", label ? label->getString() : std::string()},
      {"dealOrder", std::move(deal)},
  };
}

nlohmann::json hintSection() {
  const PlayArea* play = runningPlayArea();
  const auto hint = play ? play->getHint() : std::nullopt;
  if (!hint) return nullptr;
  return nlohmann::json::array({hint->from, hint->to});
}

}  // namespace

void registerBoardDumpSection() {
  registerDumpSection("board", boardSection);
  registerDumpSection("hint", hintSection);
}
