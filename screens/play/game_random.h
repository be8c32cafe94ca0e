#pragma once
// The game's own random sources (eng::random()) as the rules' random source, so a deal drawn by the rules
// moves the sources exactly as the play screen's own draws do.
#include <cstdint>

#include "engine/services/random.h"
#include "puzzle/random_source.h"

class GameRandom final : public puzzle::RandomSource {
 public:
  [[nodiscard]] int randomInt(int lo, int hi) override { return eng::random().randomInt(lo, hi); }
  [[nodiscard]] std::uint32_t systemRandom() override { return eng::random().systemRandom(); }
};
