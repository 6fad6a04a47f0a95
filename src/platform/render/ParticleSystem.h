#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/render/DrawList.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Component.h"

namespace bw {

// A value drawn evenly between two ends each time it is needed; equal ends give a constant.
struct FloatRange {
  float min = 0, max = 0;
  constexpr FloatRange() = default;
  constexpr FloatRange(float constant) : min(constant), max(constant) {}
  constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
  bool operator==(const FloatRange&) const = default;
};

// Small pictures (or soft dots) thrown out from the object's position in every direction of the
// x-y plane, each living for a while and then gone. No gravity. The drawing system moves them once
// a frame and draws them like a sprite of the object's depth and `order`. Random choices come from
// the system's own generator, seeded from the game's random source when it first plays (or from
// `randomSeed`), so a run replays the same way.
class ParticleSystem : public Component {
 public:
  struct Particle {
    Vector3 position;  // world, or relative to the object when not in world space
    Vector3 velocity;  // world units per second
    float age = 0;
    float lifetime = 1;
    float size = 1;  // diameter in world units
    Color color;
  };

  // Seconds of one emission cycle; a system that does not loop stops emitting after one.
  float duration = 5.f;
  bool looping = true;
  bool playOnActivate = true;
  float startDelay = 0;
  FloatRange startLifetime{5.f};
  FloatRange startSpeed{5.f};
  FloatRange startSize{1.f};
  Color startColor = Color::white();
  // Alpha falls to zero over each particle's life.
  bool fadeOut = false;
  int maxParticles = 1000;
  bool emissionEnabled = true;
  // Particles per second; the rate is drawn from the range each frame.
  FloatRange rateOverTime{10.f};
  // Particles emitted at once when the system starts playing.
  int burstCount = 0;
  // Particles start anywhere within this distance of the object.
  float shapeRadius = 0;
  // Particles stay where they were emitted instead of following the object.
  bool worldSpace = false;
  bool useUnscaledTime = false;
  // The picture of each particle; a soft dot without one.
  std::shared_ptr<Sprite> sprite;
  int order = 0;
  // Each play starts the same sequence from this seed; 0 seeds once from the game's random source.
  int randomSeed = 0;
  bool enabled = true;

  void play(bool withChildren = true);
  // Stops emitting; with `clearParticles` the living ones go too, otherwise they live out their time.
  void stop(bool withChildren = true, bool clearParticles = false);
  void clear(bool withChildren = true);
  bool isPlaying() const { return playing_; }
  bool isStopped() const { return !playing_; }
  bool isEmitting() const { return playing_ && emissionEnabled && !emissionOver_; }
  std::size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Emits `count` particles at once, playing or not.
  void emit(int count);

  // Moves the system on by dt seconds (already scaled or not, as the system wants).
  void simulate(float dt);
  // World position of a particle.
  Vector3 particleWorldPosition(const Particle& p) const;

  ~ParticleSystem() override;

  // Particles all systems together may hold at once: each system's own maxParticles keeps one
  // system small, this keeps a scene of many of them within memory. What would go past it is not
  // emitted, with one warning naming the bound.
  static constexpr std::int64_t kMaxLiveParticles = 20000;
  static std::int64_t liveParticles() { return live_; }

 protected:
  void activationChanged(bool active) override;

 private:
  friend class DrawList<ParticleSystem>;
  DrawSlot drawSlot_;

  // False when no particle may be emitted now (this system's or all systems' bound).
  bool emitOne();
  // Brings the count of all systems' particles in line with this one's after a change.
  void recount();
  int burstSize() const;
  float pick(FloatRange r);
  void seedIfNeeded();

  std::vector<Particle> particles_;
  std::int64_t counted_ = 0;  // of particles_, in live_
  static inline std::int64_t live_ = 0;
  static inline bool budgetReported_ = false;
  bool playing_ = false;
  bool emissionOver_ = false;
  double systemTime_ = 0;
  double pending_ = 0;  // fraction of a particle owed by the rate
  std::uint64_t rng_ = 0;
  bool seeded_ = false;
};

}  // namespace bw
