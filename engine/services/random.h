#pragma once
// Random holds the process-wide random sources the game draws from: randomInt for gameplay choices and
// systemRandom standing in for the C library's generator. Both are fixed, published algorithms, so a
// seed gives the same sequence on every platform and standard library; unseeded, they start from
// std::random_device once. eng::random() owns the single instance for the life of the process.
// Not thread-safe: the game loop is its only user. Call it qualified (eng::random()), since
// ::random() from <stdlib.h> has the same name.
#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  /// Seeds both sources from std::random_device.
  Random();
  /// Seeds both sources from `seed`, deterministically; each gets its own stream.
  void seed(std::uint64_t seed);
  /// A uniform integer in [lo, hi], both ends included; the bounds are swapped when lo > hi.
  [[nodiscard]] int randomInt(int lo, int hi);
  /// A uniform 32-bit value from the second source, for code that would call rand().
  [[nodiscard]] std::uint32_t systemRandom();
  /// Two sources are equal when they will draw the same sequences from here on.
  friend bool operator==(const Random&, const Random&) = default;

 private:
  std::mt19937_64 game_;
  std::mt19937 system_;
};

/// The process-wide instance, created on first use.
[[nodiscard]] Random& random();

}  // namespace eng
