#pragma once
// ParticleConfig: the description of a particle effect, read from our own XML property file (root element
// <particles version="1">). Sizes are in design units, speeds in units per second, angles in degrees with
// 90 pointing up, gravity in units per second squared with y up, colours in 0..1. Every element except
// <texture> and <maxParticles> is optional; a missing end value (size, spin, colour, colour variance)
// repeats the start one, a missing emission rate spreads maxParticles over one lifetime. Plain data.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/renderer.h"

namespace eng {

struct ParticleConfig {
  /// A value with a symmetric random spread: value ± variance.
  struct Range {
    float value = 0;
    float variance = 0;
    bool operator==(const Range&) const = default;
  };

  std::string texture;     ///< asset name of the particle image
  int maxParticles = 0;    ///< particles alive at once
  float duration = -1;     ///< seconds of emission; negative = forever
  float emissionRate = 0;  ///< particles per second
  Range life{1, 0};        ///< seconds
  Range speed;             ///< units per second
  Range angle{90, 0};      ///< degrees, 90 = up
  Vec2 gravity;            ///< units per second², y up
  Vec2 sourceVariance;     ///< ± spread of the birth position around the node's origin
  Range startSize{16, 0};  ///< diameter, units
  Range endSize{16, 0};
  Range startSpin;  ///< degrees, clockwise
  Range endSpin;
  Color4F startColor{1, 1, 1, 1};
  Color4F startColorVariance{0, 0, 0, 0};
  Color4F endColor{1, 1, 1, 1};
  Color4F endColorVariance{0, 0, 0, 0};
  BlendMode blend = BlendMode::Additive;  ///< Additive or Alpha
};

/// Parses a particle file's text. On failure returns nullopt and, when `error` is given, one line saying
/// what is wrong.
[[nodiscard]] std::optional<ParticleConfig> parseParticleConfig(std::string_view xml, std::string* error);

/// Reads the asset through eng::readAsset and parses it; a missing file is an error like a malformed one.
/// Each name is read once per asset reader: later calls get a copy of that first result (or its error),
/// until setAssetReader installs another reader.
[[nodiscard]] std::optional<ParticleConfig> loadParticleConfig(const std::string& assetName, std::string* error);

}  // namespace eng
