/*
 * Finds the particle system once on creation, then switches its emission or thins it out on
 * request. Both calls do nothing when the system is absent, so callers need not check.
 */
#include "actors/Particles.h"

#include <algorithm>

#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/SceneObject.h"

namespace bw {

void Particles::onCreate() {
  ParticleSystem = object().component<bw::ParticleSystem>();
  if (ParticleSystem == nullptr) Log::warning("The particle effect \"" + object().name() + "\" has no ParticleSystem");
}

void Particles::PlayParticles(bool play) {
  bw::ParticleSystem* system = ParticleSystem.get();
  if (!system) return;
  system->emissionEnabled = play;
  system->play(true);
}

void Particles::ParticleReduce(float rate) {
  bw::ParticleSystem* system = ParticleSystem.get();
  if (!system) return;
  system->rateOverTime = FloatRange(kReducedRateMin, kReducedRateMax);
  // The trance fades as the villager wakes: each hit takes its share of the sparkles' size.
  if (rate > 0) {
    // Shrinks from the lower bound of the current size: with Smallest 0.05, a size of 0.2 and a
    // rate of 0.05 give 0.15, 0.1, 0.05, then no further change.
    const float size = std::max(Smallest, system->startSize.min - rate);
    system->startSize = FloatRange(size);
  }
}

BW_COMPONENT(Particles) {
  d.base<Behaviour>();
  d.field("Smallest", &Particles::Smallest).range(0, 100);
}

}  // namespace bw
