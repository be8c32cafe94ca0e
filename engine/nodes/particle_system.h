#pragma once
// ParticleSystem: a node that emits and simulates particles described by a ParticleConfig. It starts
// emitting when it enters the running tree and steps in update() through the scheduler, so a fixed-step
// run is deterministic (its random numbers come from its own generator with a fixed seed). Particles live
// in the node's own space, born around its origin, and draw as the config's texture scaled to their size,
// tinted by their colour, blended as the file says. The system holds its texture and its particles. A
// missing or malformed file gives an inert system (never active, no particles) and one log line.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/renderer.h"
#include "engine/nodes/particle_config.h"

namespace eng {

class ParticleSystem : public Node {
 public:
  /// One live particle, in the node's space.
  struct Particle {
    Vec2 pos;
    Vec2 velocity;  ///< units per second
    Color4F color;
    Color4F deltaColor;    ///< per second
    float size = 0;        ///< diameter, units
    float deltaSize = 0;   ///< per second
    float spin = 0;        ///< degrees, clockwise
    float deltaSpin = 0;   ///< per second
    float timeToLive = 0;  ///< seconds
  };

  /// An inert system: no config, never emits.
  ParticleSystem();
  explicit ParticleSystem(ParticleConfig config);
  /// A system (autoreleased) from a particle file read through eng::readAsset; inert when the file is
  /// missing or malformed.
  static ParticleSystem* create(const std::string& plistName);
  /// A system (autoreleased) from a config already parsed.
  static ParticleSystem* createWithConfig(ParticleConfig config);
  [[nodiscard]] std::string className() const override { return "ParticleSystem"; }

  /// Halts emission; the particles alive finish their lives.
  void stopSystem();
  /// Clears every particle and restarts emission from its beginning (the system is active again).
  void resetSystem();
  /// True while emitting.
  [[nodiscard]] bool isActive() const { return active_; }
  /// Particles alive now.
  [[nodiscard]] std::size_t particleCount() const { return particles_.size(); }
  /// The live particles (valid until the next update or reset).
  [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
  /// False for an inert system.
  [[nodiscard]] bool hasConfig() const { return valid_; }
  [[nodiscard]] const ParticleConfig& config() const { return config_; }
  /// When on, the system removes itself from its parent once emission has ended and the last particle died.
  void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  /// The image each particle draws; never null.
  [[nodiscard]] Texture* texture() const { return texture_.get(); }

  void onEnter() override;
  void update(float dt) override;
  void draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) override;
  /// Around the live particles, however they are turned; empty (anywhere) while there are none.
  [[nodiscard]] Rect drawBounds() const override;

 private:
  void emitOne();
  float spread();  // uniform in [-1, 1]
  float vary(const ParticleConfig::Range& r) { return r.value + r.variance * spread(); }

  ParticleConfig config_;
  bool valid_ = false;
  bool active_ = false;
  bool autoRemove_ = false;
  double elapsed_ = 0;     // seconds of emission so far
  float emitCounter_ = 0;  // fractional particles owed
  std::vector<Particle> particles_;
  RefPtr<Texture> texture_;
  std::minstd_rand rng_;
};

}  // namespace eng
