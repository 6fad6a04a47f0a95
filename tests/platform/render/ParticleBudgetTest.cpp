#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/ParticleSystem.h"
#include "support/Harness.h"

namespace bw {
namespace {

// Systems each within their own maxParticles would together hold more than memory takes: past the
// total all of them may hold, nothing more is emitted, one warning names the bound, and particles
// that die make room again.
TEST(ParticleBudgetTest, AllSystemsTogetherStayWithinTheirBound) {
  test::Harness h;
  ASSERT_EQ(ParticleSystem::liveParticles(), 0);
  std::vector<ParticleSystem*> systems;
  for (int i = 0; i < 4; ++i) {
    SceneObject& o = h.make("burst " + std::to_string(i));
    o.setActive(false);
    ParticleSystem& p = o.addComponent<ParticleSystem>();
    p.maxParticles = 10000;
    p.burstCount = 10000;
    p.rateOverTime = 0;
    p.startLifetime = 100;
    p.randomSeed = 3;
    o.setActive(true);
    systems.push_back(&p);
  }
  EXPECT_EQ(ParticleSystem::liveParticles(), ParticleSystem::kMaxLiveParticles);
  EXPECT_EQ(systems[0]->particleCount() + systems[1]->particleCount(), 20000u);
  EXPECT_EQ(systems[3]->particleCount(), 0u);
  int named = 0;
  for (const auto& w : h.log().messages(LogLevel::Warning))
    named += w.find("particles, the most all of them may hold at once") != std::string::npos;
  EXPECT_EQ(named, 1);

  systems[0]->clear(false);
  EXPECT_EQ(ParticleSystem::liveParticles(), ParticleSystem::kMaxLiveParticles - 10000);
  systems[3]->emit(10);
  EXPECT_EQ(systems[3]->particleCount(), 10u);
  h.engine().destroy(&systems[1]->object());
  h.step();
  EXPECT_EQ(ParticleSystem::liveParticles(), 10);
}

}  // namespace
}  // namespace bw
