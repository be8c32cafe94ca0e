/*
 * Builds two JSON sections, each from a board snapshot it takes afresh, so nothing is kept here
 * between dumps. Registration only hands over the functions; they read the board when they are
 * called.
 */
#include "program/dump/board_dump.h"

#include <nlohmann/json.hpp>

#include "app/board_snapshot.h"
#include "program/dump/dump_sections.h"

namespace {

nlohmann::json boardSection() {
  const std::optional<BoardSnapshot> b = runningBoard();
  if (!b) return nullptr;
  // Stays JSON null while no ball is lifted, so the "lifted" key is present in every board
  // written.
  nlohmann::json lifted = nullptr;
  if (b->lifted) lifted = {{"ball", b->lifted->ball}, {"tube", b->lifted->tube}, {"slot", b->lifted->slot}};
  return {
      {"level", b->level},           {"tubeCount", b->tubeCount},
      {"ballCount", b->ballCount},   {"tubes", b->tubes},
      {"colours", b->colours},       {"lifted", std::move(lifted)},
      {"historyTop", b->historyTop}, {"undoAllowance", b->undoAllowance},
      {"undoLabel", b->undoLabel},   {"dealOrder", b->dealOrder},
  };
}

nlohmann::json hintSection() {
  const std::optional<BoardSnapshot> b = runningBoard();
  if (!b || !b->hint) return nullptr;
  return nlohmann::json::array({b->hint->from, b->hint->to});
}

}  // namespace

void registerBoardDumpSection() {
  registerDumpSection("board", boardSection);
  registerDumpSection("hint", hintSection);
}
