#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class ParticleSystem;

// Drives the particle effect on its object for a villager: starting and stopping the trance
// sparkles and thinning them out as the villager wakes.
class Particles : public Behaviour {
 public:
  // Particles per second the thinned-out effect emits, drawn anew each frame.
  static constexpr float kReducedRateMin = 0.f;
  static constexpr float kReducedRateMax = 4.f;

  Ref<bw::ParticleSystem> ParticleSystem;
  // The particles never shrink below this size (world units).
  float Smallest = 0.05f;

  void PlayParticles(bool play);
  // Thins the effect out, and shrinks new particles by `rate` (world units, never below Smallest).
  void ParticleReduce(float rate);

 protected:
  void onCreate() override;
};

}  // namespace bw
