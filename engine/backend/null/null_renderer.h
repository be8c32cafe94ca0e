#pragma once
// NullRenderer: the renderer of runs that draw nothing. Every call is accepted and counted, nothing
// reaches a screen or a surface; the counts let engine tests see that the draw walk happened (and how
// much of it) without a drawing backend.
//
// Ownership: owns nothing but its counters; NullGraphics owns one.
#include <cstdint>

#include "engine/core/renderer.h"

namespace eng {

class NullRenderer final : public Renderer {
 public:
  /// What the renderer was asked for since the last resetCounters().
  struct Counters {
    std::uint64_t frames = 0;    ///< beginFrame calls
    std::uint64_t textures = 0;  ///< drawTexture calls
    std::uint64_t fills = 0;     ///< fillRect calls
    std::uint64_t clips = 0;     ///< pushClip calls
  };

  void beginFrame(const View*, double) override { ++counters_.frames; }
  void drawTexture(const Texture&, const Affine&, Size, Color4B, BlendMode) override { ++counters_.textures; }
  void fillRect(const Affine&, Size, Color4B) override { ++counters_.fills; }
  void pushClip(const Rect&) override { ++counters_.clips; }
  void popClip() override {}
  void endFrame() override {}

  [[nodiscard]] const Counters& counters() const { return counters_; }
  void resetCounters() { counters_ = {}; }

 private:
  Counters counters_;
};

}  // namespace eng
