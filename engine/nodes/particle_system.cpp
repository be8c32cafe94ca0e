/*
 * Runs a particle effect as a per-frame simulation: update() turns elapsed time into births, ages
 * and moves what is alive, then drops the dead, and draw() renders one textured quad per survivor.
 * A birth fixes a particle's start values and per-second rates, so later steps only add rate times
 * dt. Emission state and live particles are separate: stopping ends births, while updates go on
 * until the list is empty.
 */
#include "engine/nodes/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/nodes/texture_cache.h"

namespace eng {
namespace {

// Every system starts from the same seed, so two with equal configs and equal steps produce
// identical particles.
constexpr std::uint32_t kSeed = 20240917u;

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// Clamping first keeps the cast in range; rounding sends 0.5 (127.5) to 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f)); }

}  // namespace

ParticleSystem::ParticleSystem() : texture_(TextureCache::emptyTexture()), rng_(kSeed) { setAnchorPoint({0.5f, 0.5f}); }

// Delegation sets up the inert state first. The texture name must be read from config_, as the
// parameter has been moved from.
ParticleSystem::ParticleSystem(ParticleConfig config) : ParticleSystem() {
  config_ = std::move(config);
  valid_ = true;
  active_ = true;
  texture_ = TextureCache::getInstance().get(config_.texture);
  particles_.reserve(static_cast<std::size_t>(config_.maxParticles));
}

ParticleSystem* ParticleSystem::create(const std::string& plistName) {
  std::string error;
  std::optional<ParticleConfig> c = loadParticleConfig(plistName, &error);
  if (!c) {
    logErrorf("ParticleSystem: %s: %s; the effect is left out", plistName.c_str(), error.c_str());
    return createAutoreleased<ParticleSystem>();
  }
  return createWithConfig(std::move(*c));
}

ParticleSystem* ParticleSystem::createWithConfig(ParticleConfig config) {
  return createAutoreleased<ParticleSystem>(std::move(config));
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  if (valid_) scheduleUpdate();
}

void ParticleSystem::stopSystem() {
  active_ = false;
  emitCounter_ = 0;
}

// The generator is not reseeded, so a restarted effect continues the random sequence. Outside the
// running tree, scheduling is left to onEnter().
void ParticleSystem::resetSystem() {
  if (!valid_) return;
  particles_.clear();
  drawBoundsChanged();
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  if (isRunning()) scheduleUpdate();
}

// Maps the generator's lowest output to -1 and its highest to 1, in double because the span
// exceeds float precision.
float ParticleSystem::spread() {
  const auto span = static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min());
  return static_cast<float>(static_cast<double>(rng_() - std::minstd_rand::min()) / span * 2.0 - 1.0);
}

void ParticleSystem::emitOne() {
  const ParticleConfig& c = config_;
  Particle p;
  p.timeToLive = std::max(0.f, vary(c.life));
  // A particle without life is dropped here, which also keeps the divisions by life below from
  // hitting zero.
  if (p.timeToLive <= 0) return;
  p.pos = {c.sourceVariance.x * spread(), c.sourceVariance.y * spread()};
  const float angle = vary(c.angle) * kPi / 180.f;
  const float speed = vary(c.speed);
  p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};

  const Color4F& s = c.startColor;
  const Color4F& sv = c.startColorVariance;
  const Color4F& e = c.endColor;
  const Color4F& ev = c.endColorVariance;
  // Braced initialisers evaluate left to right, so the random draws keep a fixed order; reordering
  // them changes every effect.
  const Color4F from{clamp01(s.r + sv.r * spread()), clamp01(s.g + sv.g * spread()), clamp01(s.b + sv.b * spread()),
                     clamp01(s.a + sv.a * spread())};
  const Color4F to{clamp01(e.r + ev.r * spread()), clamp01(e.g + ev.g * spread()), clamp01(e.b + ev.b * spread()),
                   clamp01(e.a + ev.a * spread())};
  const float life = p.timeToLive;
  p.color = from;
  // Alpha going from 1 to 0 over 2 s gives -0.5 per second.
  p.deltaColor = {(to.r - from.r) / life, (to.g - from.g) / life, (to.b - from.b) / life, (to.a - from.a) / life};

  p.size = std::max(0.f, vary(c.startSize));
  p.deltaSize = (std::max(0.f, vary(c.endSize)) - p.size) / life;
  p.spin = vary(c.startSpin);
  p.deltaSpin = (vary(c.endSpin) - p.spin) / life;
  particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
  if (!valid_) return;
  if (active_ && config_.emissionRate > 0) {
    // Fractions carry over: at 50 per second and dt 1/60 each step adds 0.83, so the first emits
    // nothing and the second emits one, leaving 0.67.
    emitCounter_ += config_.emissionRate * dt;
    const auto cap = static_cast<std::size_t>(config_.maxParticles);
    while (emitCounter_ >= 1.f && particles_.size() < cap) {
      emitOne();
      emitCounter_ -= 1.f;
    }
    // A full system does not bank particles for later.
    if (particles_.size() >= cap) emitCounter_ = std::min(emitCounter_, 1.f);
  }
  if (active_) {
    elapsed_ += dt;
    // The tolerance absorbs rounding in the summed steps. Checked after emission, so a duration of
    // 0 still gets one step of births.
    if (config_.duration >= 0 && elapsed_ + 1e-6 >= config_.duration) stopSystem();
  }

  const Vec2 g = config_.gravity;
  // Particles born above are stepped by the full dt too; one whose life is no longer than dt
  // vanishes in the same update.
  for (Particle& p : particles_) {
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) continue;
    // Velocity changes before position, so the new speed already counts in this step.
    p.velocity += g * dt;
    p.pos += p.velocity * dt;
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.spin += p.deltaSpin * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.timeToLive <= 0; });
  drawBoundsChanged();  // the particles moved

  if (!active_ && particles_.empty()) {
    unscheduleUpdate();
    if (autoRemove_) removeFromParent();  // memory waits for the end of the frame
  }
}

Rect ParticleSystem::drawBounds() const {
  if (particles_.empty()) return {};
  float x0 = particles_.front().pos.x, x1 = x0, y0 = particles_.front().pos.y, y1 = y0, reach = 0;
  for (const Particle& p : particles_) {
    x0 = std::min(x0, p.pos.x);
    x1 = std::max(x1, p.pos.x);
    y0 = std::min(y0, p.pos.y);
    y1 = std::max(y1, p.pos.y);
    reach = std::max(reach, p.size);  // a turned square reaches at most its side from its centre
  }
  // One particle at (10, 5) with size 4 gives origin (6, 1) and extent 8 by 8.
  return {x0 - reach, y0 - reach, x1 - x0 + 2 * reach, y1 - y0 + 2 * reach};
}

void ParticleSystem::draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) {
  if (texture_->empty() || opacity == 0 || particles_.empty()) return;
  const Color3B tint = getColor();
  for (const Particle& p : particles_) {
    if (p.size <= 0) continue;
    // Centre the quad on the particle, turned by its spin (clockwise, as node rotation is).
    const float rad = -p.spin * kPi / 180.f;
    const float cs = p.spin == 0.f ? 1.f : std::cos(rad);
    const float sn = p.spin == 0.f ? 0.f : std::sin(rad);
    const float h = p.size / 2;
    // The translation puts the quad's middle (h, h) on the particle after turning: unturned, size
    // 4 at (10, 5) starts at (8, 3).
    Affine local{cs, sn, -sn, cs, p.pos.x - (cs * h - sn * h), p.pos.y - (sn * h + cs * h)};
    const Color4B c{static_cast<std::uint8_t>(toByte(p.color.r) * tint.r / 255),
                    static_cast<std::uint8_t>(toByte(p.color.g) * tint.g / 255),
                    static_cast<std::uint8_t>(toByte(p.color.b) * tint.b / 255),
                    static_cast<std::uint8_t>(toByte(p.color.a) * opacity / 255)};
    if (c.a == 0) continue;
    r.drawTexture(*texture_, toWorld * local, {p.size, p.size}, c, config_.blend);
  }
}

}  // namespace eng
