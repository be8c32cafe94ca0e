#include "engine/services/random.h"

#include <utility>

namespace eng {
namespace {
// splitmix64: spreads one seed into well-mixed, different seeds for the two sources.
std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

Random::Random() {
  std::random_device device;
  seed((static_cast<std::uint64_t>(device()) << 32) | device());
}

void Random::seed(std::uint64_t seed) {
  std::uint64_t state = seed;
  game_.seed(splitmix(state));
  system_.seed(static_cast<std::uint32_t>(splitmix(state) >> 32));
}

int Random::randomInt(int lo, int hi) {
  if (lo > hi) std::swap(lo, hi);
  // span is 1..2^32, so it fits in 64 bits; rejecting draws below 2^64 mod span removes modulo bias.
  // std::uniform_int_distribution is not used because its output differs between standard libraries.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
  const std::uint64_t threshold = (0 - span) % span;
  std::uint64_t x;
  do {
    x = game_();
  } while (x < threshold);
  return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(x % span));
}

std::uint32_t Random::systemRandom() { return static_cast<std::uint32_t>(system_()); }

Random& random() {
  static Random instance;
  return instance;
}

}  // namespace eng
