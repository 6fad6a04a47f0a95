/*
 * Takes the same measurement with reduced motion off and on, once for a punch rotation and once
 * for a particle burst, and compares the two. Each helper builds its own harness, sets the static
 * Comfort switch before the effect starts and resets it before returning, so no measurement
 * colours the next.
 */
#include "platform/io/Comfort.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/loop/Tween.h"
#include "platform/math/Quaternion.h"
#include "platform/render/ParticleSystem.h"
#include "support/Harness.h"

namespace bw {
namespace {

// A power of two, so 64 steps add up to exactly one second.
constexpr float kDt = 1.f / 64.f;

// The widest angle a punch of `degrees` about z reaches from rest over its second.
float widestSwing(bool reduced, float degrees) {
  test::Harness h;
  Comfort::setReducedMotion(reduced);
  SceneObject& o = h.make("header");
  Tween::punchRotation(o, {.amount = {0, 0, degrees}, .time = 1});
  float widest = 0;
  for (int i = 0; i < 64; ++i) {
    h.step(1, kDt);
    widest = std::max(widest, Quaternion::angle(o.transform().rotation(), Quaternion::identity()));
  }
  EXPECT_NEAR(Quaternion::angle(o.transform().rotation(), Quaternion::identity()), 0, 1e-3f) << "ends at rest";
  Comfort::reset();
  return widest;
}

TEST(Comfort, ReducedMotionSwingsAPunchAFifthAsFarAndItStillEndsAtRest) {
  const float full = widestSwing(false, 90);
  const float reduced = widestSwing(true, 90);
  // Makes sure there is a real swing to compare; two zeros would pass the next check.
  EXPECT_GT(full, 45);
  EXPECT_NEAR(reduced, full * Comfort::kReducedMotionScale, 0.5f);
}

std::size_t burstOf(bool reduced, int count) {
  test::Harness h;
  Comfort::setReducedMotion(reduced);
  SceneObject& o = h.make("burst");
  // Inactive while it is set up, so the burst on activation uses these values and not the
  // defaults.
  o.setActive(false);
  ParticleSystem& p = o.addComponent<ParticleSystem>();
  p.burstCount = count;
  // With no steady emission, the count is the burst alone.
  p.rateOverTime = 0;
  p.looping = false;
  p.startLifetime = 1;
  o.setActive(true);
  const std::size_t n = p.particleCount();
  Comfort::reset();
  return n;
}

TEST(Comfort, ReducedMotionThrowsAFifthOfABurstButNeverNone) {
  EXPECT_EQ(burstOf(false, 30), 30u);
  // 30 / 5 = 6, while 2 / 5 = 0.4 would round to nothing and is raised to 1.
  EXPECT_EQ(burstOf(true, 30), 6u);
  EXPECT_EQ(burstOf(true, 2), 1u);
}

}  // namespace
}  // namespace bw
