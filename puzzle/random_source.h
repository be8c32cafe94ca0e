#pragma once
// Where the rules draw their random numbers from. The rules know no engine: the game hands them its own
// random sources, a test whatever it needs. Two kinds of draw, as the game has two sources: a uniform
// integer in a range, and a plain 32-bit value where a C library's rand() would have been called.
#include <cstdint>

namespace puzzle {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  /// A uniform integer in [lo, hi], both ends included.
  [[nodiscard]] virtual int randomInt(int lo, int hi) = 0;
  /// A uniform 32-bit value.
  [[nodiscard]] virtual std::uint32_t systemRandom() = 0;
};

}  // namespace puzzle
