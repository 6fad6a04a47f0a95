/*
 * Steps particle systems through fixed slices of time and checks how many particles live and
 * whether the system plays; a last test looks at the drawn picture. Counts can be exact because
 * rate and step length fit together: 10 a second in steps of 0.1 seconds gives one particle a
 * step. Random values are checked by range and by repeating a run with the same seed.
 */
#include <gtest/gtest.h>

#include "platform/io/Random.h"
#include "platform/render/Drawing.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderFixture.h"
#include "support/Harness.h"

namespace bw {
namespace {

class ParticleTest : public ::testing::Test {
 protected:
  // Drawing is the system that moves particles on. It gets no renderer here, since that work goes
  // on without one.
  ParticleTest() { h.engine().addSystem(std::make_unique<Drawing>()); }

  // Returns a system that is already playing. Its object stays inactive until the settings are in
  // place, because becoming active starts it. The default lifetime of 100 seconds outlasts the
  // tests that count emission.
  ParticleSystem& make(float rate, float lifetime = 100, SceneObject* parent = nullptr) {
    SceneObject& o = h.make("fx", parent);
    o.setActive(false);
    ParticleSystem& p = o.addComponent<ParticleSystem>();
    p.rateOverTime = rate;
    p.startLifetime = lifetime;
    p.randomSeed = 7;
    o.setActive(true);
    return p;
  }

  test::Harness h;
};

TEST_F(ParticleTest, EmitsAtTheRateOverTime) {
  ParticleSystem& p = make(10);
  EXPECT_TRUE(p.isPlaying()) << "plays when it becomes active";
  h.step(10, 0.1f);
  EXPECT_EQ(p.particleCount(), 10u);
  h.step(25, 0.1f);
  EXPECT_EQ(p.particleCount(), 35u);
}

TEST_F(ParticleTest, RateRangeStaysWithinItsEnds) {
  ParticleSystem& p = make(0);
  p.rateOverTime = {0, 4};
  h.step(100, 0.1f);  // 10 seconds
  // At the top rate of 4, ten seconds give 40 particles and no more. The lower bound fails a rate
  // that stays at or near 0.
  EXPECT_GE(p.particleCount(), 10u);
  EXPECT_LE(p.particleCount(), 40u);
}

TEST_F(ParticleTest, ParticlesDieAfterTheirLifetime) {
  // After a step the ages are 0, 0.1, 0.2, 0.3 and 0.4, five in all. A lifetime of 0.45 falls
  // between two steps, so rounding of the ages can't change the count.
  ParticleSystem& p = make(10, 0.45f);
  h.step(20, 0.1f);
  // Only those from the last half second live.
  EXPECT_EQ(p.particleCount(), 5u);
}

TEST_F(ParticleTest, StopLetsParticlesLiveOutOrClearsThem) {
  ParticleSystem& p = make(10, 0.45f);
  h.step(10, 0.1f);
  p.stop(true, false);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_TRUE(p.isStopped());
  EXPECT_EQ(p.particleCount(), 5u);
  // At the stop the five are 0 to 0.4 seconds old. Three steps later they would be 0.3 to 0.7, and
  // the two still below 0.45 remain.
  h.step(3, 0.1f);
  EXPECT_EQ(p.particleCount(), 2u) << "no new ones, old ones fade out";
  h.step(3, 0.1f);
  EXPECT_EQ(p.particleCount(), 0u);

  p.play();
  h.step(5, 0.1f);
  EXPECT_EQ(p.particleCount(), 5u);
  p.stop(true, true);
  EXPECT_EQ(p.particleCount(), 0u);
  h.step(5, 0.1f);
  EXPECT_EQ(p.particleCount(), 0u);
}

TEST_F(ParticleTest, ClearKeepsPlaying) {
  ParticleSystem& p = make(10);
  h.step(5, 0.1f);
  p.clear();
  EXPECT_EQ(p.particleCount(), 0u);
  EXPECT_TRUE(p.isPlaying());
  h.step(5, 0.1f);
  EXPECT_EQ(p.particleCount(), 5u);
}

TEST_F(ParticleTest, StopAndPlayReachChildren) {
  ParticleSystem& parent = make(10);
  ParticleSystem& child = make(10, 100, &parent.object());
  h.step(5, 0.1f);
  ASSERT_EQ(child.particleCount(), 5u);
  parent.stop(true, true);
  EXPECT_FALSE(child.isPlaying());
  EXPECT_EQ(child.particleCount(), 0u);
  parent.play(false);
  EXPECT_TRUE(parent.isPlaying());
  EXPECT_FALSE(child.isPlaying()) << "only when asked for";
  parent.play();
  EXPECT_TRUE(child.isPlaying());
  parent.stop(false);
  EXPECT_TRUE(child.isPlaying());
  parent.clear(true);
  EXPECT_EQ(child.particleCount(), 0u);
}

TEST_F(ParticleTest, EmissionSwitchedOffEmitsNothingWhilePlaying) {
  ParticleSystem& p = make(10);
  p.emissionEnabled = false;
  h.step(10, 0.1f);
  EXPECT_EQ(p.particleCount(), 0u);
  EXPECT_TRUE(p.isPlaying());
  EXPECT_FALSE(p.isEmitting());
  // The second spent switched off is not made up for: ten more steps give 10 particles, not 20.
  p.emissionEnabled = true;
  h.step(10, 0.1f);
  EXPECT_EQ(p.particleCount(), 10u);
}

TEST_F(ParticleTest, BurstCapAndOneShotEnd) {
  SceneObject& o = h.make("burst");
  o.setActive(false);
  ParticleSystem& p = o.addComponent<ParticleSystem>();
  p.burstCount = 30;
  p.maxParticles = 20;
  p.rateOverTime = 0;
  p.looping = false;
  p.duration = 1;
  p.startLifetime = 0.5f;
  o.setActive(true);
  // The burst comes out on becoming active, before any step. It asks for 30 and the cap lets 20
  // through.
  EXPECT_EQ(p.particleCount(), 20u) << "capped";
  h.step(6, 0.1f);
  EXPECT_EQ(p.particleCount(), 0u);
  EXPECT_TRUE(p.isPlaying()) << "still within its duration";
  // Brings the time to 1.2 seconds, past the duration of 1. At 0.6 the particles had died but the
  // duration was still running.
  h.step(6, 0.1f);
  EXPECT_FALSE(p.isPlaying()) << "a one-shot ends once its time is up and its particles are gone";
}

TEST_F(ParticleTest, FollowsGameTimeUnlessUnscaled) {
  ParticleSystem& scaled = make(10);
  ParticleSystem& unscaled = make(10);
  unscaled.useUnscaledTime = true;
  h.engine().time().setTimeScale(0);
  h.step(10, 0.1f);
  EXPECT_EQ(scaled.particleCount(), 0u);
  EXPECT_EQ(unscaled.particleCount(), 10u);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
  auto run = [&](int seed) {
    ParticleSystem& p = make(20);
    p.randomSeed = seed;
    p.startSpeed = {1, 3};
    p.startSize = {0.1f, 0.5f};
    // make() has already started the system with seed 7, so it has to be stopped and played again
    // to take up the new seed.
    p.stop();
    p.play();
    h.step(10, 0.1f);
    std::vector<float> out;
    for (auto& q : p.particles()) out.insert(out.end(), {q.position.x, q.position.y, q.size});
    h.engine().destroy(&p.object());
    // A step of no time lets the destruction go through before the next run begins.
    h.step(1, 0);
    return out;
  };
  auto a = run(11), b = run(11), c = run(12);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // The values lie in threes, x, y and size, so the sizes are at 2, 5, 8 and so on.
  for (std::size_t i = 2; i < a.size(); i += 3) {
    EXPECT_GE(a[i], 0.1f);
    EXPECT_LE(a[i], 0.5f);
  }
}

TEST_F(ParticleTest, UnseededSystemsFollowTheGamesSeed) {
  auto firstX = [&] {
    SceneObject& o = h.make("fx");
    o.setActive(false);
    ParticleSystem& p = o.addComponent<ParticleSystem>();
    p.burstCount = 1;
    p.rateOverTime = 0;
    o.setActive(true);
    // Stays 0 when there is no particle, which is why the test also requires a result other than
    // 0.
    float x = 0;
    h.step(1, 0.1f);
    if (!p.particles().empty()) x = p.particles()[0].position.x;
    h.engine().destroy(&o);
    h.step(1, 0);
    return x;
  };
  // Has to come before the system starts, and again before the second run, so that both draw from
  // the same point of the sequence.
  Random::seed(99);
  float a = firstX();
  Random::seed(99);
  float b = firstX();
  EXPECT_EQ(a, b);
  EXPECT_NE(a, 0.f);
}

TEST(ParticleDrawing, ParticlesShowInTheirColour) {
  test::DrawFixture f;
  SceneObject& o = f.h().make("fx");
  o.transform().setPosition({0.5f, 0.5f, 0});
  ParticleSystem& p = o.addComponent<ParticleSystem>();
  // With no emission over time, the particle from emit() is the only one, so the green seen after
  // the move is that same particle carried along.
  p.rateOverTime = 0;
  p.startSpeed = 0;
  p.startSize = 0.4f;
  p.startColor = {0, 1, 0, 1};
  p.emit(1);
  f.h().step();
  EXPECT_TRUE(test::near(f.at({0.5f, 0.5f, 0}), {0, 1, 0, 1})) << test::str(f.at({0.5f, 0.5f, 0}));
  EXPECT_TRUE(test::near(f.at({-0.5f, 0.5f, 0}), {0, 0, 0, 1}));
  EXPECT_EQ(f.drawing().lastFrame().particles, 1);
  // Particles follow the object unless they live in the world.
  o.transform().setPosition({-0.5f, 0.5f, 0});
  f.h().step();
  EXPECT_TRUE(test::near(f.at({-0.5f, 0.5f, 0}), {0, 1, 0, 1}));
}

}  // namespace
}  // namespace bw
