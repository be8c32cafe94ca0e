#pragma once
// The design scale: two factors from the window size the director reports, recomputed at every use and
// never cached. Layouts are written against a 768 × 1024 portrait frame (1024 × 768 landscape, 1024 square).
// Extra multipliers are applied in double precision to the single-precision factors and stored as single.
#include "engine/core/director.h"
#include "engine/core/math.h"

namespace scale {

/// h = W / (768 if W < H else 1024).
[[nodiscard]] inline float h() {
  const eng::Size w = eng::Director::getInstance()->getWinSize();
  return w.width / (w.width < w.height ? 768.f : 1024.f);
}

/// v = H / (768 if W > H else 1024).
[[nodiscard]] inline float v() {
  const eng::Size w = eng::Director::getInstance()->getWinSize();
  return w.height / (w.width > w.height ? 768.f : 1024.f);
}

/// Window size as the director reports it.
[[nodiscard]] inline eng::Size win() { return eng::Director::getInstance()->getWinSize(); }

/// k · f formed in double, stored as float.
[[nodiscard]] inline float mul(double k, float f) { return static_cast<float>(k * static_cast<double>(f)); }
/// k · f · g formed in double, stored as float.
[[nodiscard]] inline float mul(double k, float f, float g) {
  return static_cast<float>(k * static_cast<double>(f) * static_cast<double>(g));
}

}  // namespace scale
