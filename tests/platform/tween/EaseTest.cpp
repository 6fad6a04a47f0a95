/*
 * Checks the easing curves and the punch curve as plain functions of progress. A table pins single
 * points that follow from the formulas, a sweep over the whole enum checks both ends, clamping and
 * finiteness, and sampled extremes separate curves that must overshoot from a few that must not.
 * The punch curve is tested apart because it leaves 0 and comes back to 0 instead of running from
 * 0 to 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/tween/Ease.h"

namespace bw {
namespace {

struct Point {
  Ease ease;
  float t;
  float expected;
};

// Values the curves are known to take, worked out by hand from their definitions.
const Point kPoints[] = {
    {Ease::Linear, 0.3f, 0.3f},
    {Ease::EaseInQuad, 0.5f, 0.25f},
    {Ease::EaseOutQuad, 0.5f, 0.75f},
    {Ease::EaseInCubic, 0.5f, 0.125f},
    {Ease::EaseOutCubic, 0.5f, 0.875f},
    {Ease::EaseInQuart, 0.5f, 0.0625f},
    {Ease::EaseOutQuint, 0.5f, 1.f - 0.03125f},
    {Ease::EaseInSine, 0.5f, 1.f - std::cos(std::numbers::pi_v<float> / 4)},
    {Ease::EaseOutSine, 0.5f, std::sin(std::numbers::pi_v<float> / 4)},
    {Ease::EaseOutExpo, 0.5f, 1.f - 1.f / 32},
    {Ease::EaseInExpo, 0.5f, 1.f / 32},
    {Ease::EaseOutCirc, 0.5f, std::sqrt(0.75f)},
    {Ease::EaseOutBounce, 1.f / 2.75f, 1.f},
    {Ease::EaseInBounce, 1.f - 1.f / 2.75f, 0.f},
    {Ease::EaseInBack, 0.5f, 0.5f * 0.5f * 0.5f * (2.70158f - 1.70158f / 0.5f)},
    // The springy curve: (sin(t*pi*(0.2+2.5*t^3)) * (1-t)^2.2 + t) * (1 + 1.2*(1-t)) at t = 0.5.
    {Ease::Spring, 0.5f, 1.0510f},
};

TEST(EaseTest, CurvesTakeTheirKnownValues) {
  for (const Point& p : kPoints)
    EXPECT_NEAR(easeProgress(p.ease, p.t), p.expected, 2e-4f) << "ease " << int(p.ease) << " at " << p.t;
}

TEST(EaseTest, EveryCurveStartsAtZeroEndsExactlyAtOneAndIsSymmetricWhenInOut) {
  // The cast needs the enum values to run from 0 to kEaseCount - 1 without gaps; a curve added
  // inside that count is tested here at once.
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = Ease(i);
    EXPECT_EQ(easeProgress(e, 0.f), 0.f) << i;
    EXPECT_EQ(easeProgress(e, 1.f), 1.f) << i;
    // Progress beyond either end is held at that end, so -0.5 must give exactly 0 and 1.5 exactly
    // 1, even for curves that overshoot in between.
    EXPECT_EQ(easeProgress(e, -0.5f), 0.f) << i;
    EXPECT_EQ(easeProgress(e, 1.5f), 1.f) << i;
    for (float t = 0.01f; t < 1.f; t += 0.01f) EXPECT_TRUE(std::isfinite(easeProgress(e, t))) << i << " at " << t;
  }
  const Ease inOut[] = {Ease::EaseInOutSine,   Ease::EaseInOutQuad,   Ease::EaseInOutCubic, Ease::EaseInOutQuart,
                        Ease::EaseInOutQuint,  Ease::EaseInOutExpo,   Ease::EaseInOutCirc,  Ease::EaseInOutBack,
                        Ease::EaseInOutBounce, Ease::EaseInOutElastic};
  for (Ease e : inOut) EXPECT_NEAR(easeProgress(e, 0.5f), 0.5f, 1e-3f) << int(e);
}

TEST(EaseTest, OvershootingCurvesLeaveTheRangeAndOthersStayInIt) {
  auto extremes = [](Ease e) {
    // Starting from 0 and 1 makes the result show only excursions: a curve that stays inside the
    // range gives back exactly 0 and 1.
    float lo = 0, hi = 1;
    for (float t = 0.005f; t < 1.f; t += 0.005f) {
      lo = std::min(lo, easeProgress(e, t));
      hi = std::max(hi, easeProgress(e, t));
    }
    return std::pair{lo, hi};
  };
  EXPECT_GT(extremes(Ease::EaseOutBack).second, 1.05f);
  EXPECT_LT(extremes(Ease::EaseInBack).first, -0.05f);
  EXPECT_GT(extremes(Ease::EaseOutElastic).second, 1.1f);
  EXPECT_LT(extremes(Ease::EaseInElastic).first, -0.1f);
  EXPECT_GT(extremes(Ease::Spring).second, 1.05f);
  for (Ease e : {Ease::Linear, Ease::EaseOutExpo, Ease::EaseInOutBounce, Ease::EaseOutSine}) {
    auto [lo, hi] = extremes(e);
    EXPECT_GE(lo, 0.f) << int(e);
    EXPECT_LE(hi, 1.f + 1e-6f) << int(e);
  }
}

TEST(EaseTest, PunchSwingsBothWaysWithShrinkingReachAndSettles) {
  EXPECT_EQ(punchProgress(0.f), 0.f);
  EXPECT_EQ(punchProgress(1.f), 0.f);
  float firstPeak = 0, lastPeak = 0, lowest = 0;
  for (float t = 0.001f; t < 1.f; t += 0.001f) {
    const float v = punchProgress(t);
    if (t < 0.2f) firstPeak = std::max(firstPeak, v);
    // The late swing may point either way, so its size is taken without the sign.
    if (t > 0.7f) lastPeak = std::max(lastPeak, std::abs(v));
    lowest = std::min(lowest, v);
  }
  EXPECT_GT(firstPeak, 0.7f);
  EXPECT_LE(firstPeak, 1.f);
  EXPECT_LT(lowest, -0.3f);
  EXPECT_LT(lastPeak, 0.1f);
}

}  // namespace
}  // namespace bw
