/*
 * Turns linear progress from 0 to 1 into the fraction to apply. easeProgress evaluates a chosen
 * curve, punchProgress gives a swing that comes back to where it began, and calmEase exchanges
 * curves that overshoot or bounce for plain cubic ones. The functions keep no state, so a result
 * depends on the arguments alone.
 */
#include "platform/tween/Ease.h"

#include <tweeny/easing.h>
#include <cmath>
#include <numbers>

namespace bw {

namespace {

// A fading sine is added to t and the sum is scaled by a factor falling from 2.2 to 1, so the
// curve starts at 0, overshoots and ends at 1: halfway it is already about 1.05. Past 1 the power
// would have a negative base and give NaN, which the caller's pinned ends rule out.
float spring(float t) {
  constexpr float pi = std::numbers::pi_v<float>;
  return (std::sin(t * pi * (0.2f + 2.5f * t * t * t)) * std::pow(1.f - t, 2.2f) + t) * (1.f + 1.2f * (1.f - t));
}

}  // namespace

float easeProgress(Ease ease, float t) {
  // The curves' own end points are off by a hair for some shapes (exponential ones never reach
  // 0 and 1), so the ends are pinned here: a finished tween lands exactly on its end value.
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  using e = tweeny::easing;
  // There is no default case, so a compiler can warn about an enumerator without a curve; such a
  // value ends up linear. Back, elastic and spring curves leave the 0 to 1 range on the way.
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::EaseInSine:
      return e::sinusoidalIn.run(t, 0.f, 1.f);
    case Ease::EaseOutSine:
      return e::sinusoidalOut.run(t, 0.f, 1.f);
    case Ease::EaseInOutSine:
      return e::sinusoidalInOut.run(t, 0.f, 1.f);
    case Ease::EaseInQuad:
      return e::quadraticIn.run(t, 0.f, 1.f);
    case Ease::EaseOutQuad:
      return e::quadraticOut.run(t, 0.f, 1.f);
    case Ease::EaseInOutQuad:
      return e::quadraticInOut.run(t, 0.f, 1.f);
    case Ease::EaseInCubic:
      return e::cubicIn.run(t, 0.f, 1.f);
    case Ease::EaseOutCubic:
      return e::cubicOut.run(t, 0.f, 1.f);
    case Ease::EaseInOutCubic:
      return e::cubicInOut.run(t, 0.f, 1.f);
    case Ease::EaseInQuart:
      return e::quarticIn.run(t, 0.f, 1.f);
    case Ease::EaseOutQuart:
      return e::quarticOut.run(t, 0.f, 1.f);
    case Ease::EaseInOutQuart:
      return e::quarticInOut.run(t, 0.f, 1.f);
    case Ease::EaseInQuint:
      return e::quinticIn.run(t, 0.f, 1.f);
    case Ease::EaseOutQuint:
      return e::quinticOut.run(t, 0.f, 1.f);
    case Ease::EaseInOutQuint:
      return e::quinticInOut.run(t, 0.f, 1.f);
    case Ease::EaseInExpo:
      return e::exponentialIn.run(t, 0.f, 1.f);
    case Ease::EaseOutExpo:
      return e::exponentialOut.run(t, 0.f, 1.f);
    case Ease::EaseInOutExpo:
      return e::exponentialInOut.run(t, 0.f, 1.f);
    case Ease::EaseInCirc:
      return e::circularIn.run(t, 0.f, 1.f);
    case Ease::EaseOutCirc:
      return e::circularOut.run(t, 0.f, 1.f);
    case Ease::EaseInOutCirc:
      return e::circularInOut.run(t, 0.f, 1.f);
    case Ease::EaseInBack:
      return e::backIn.run(t, 0.f, 1.f);
    case Ease::EaseOutBack:
      return e::backOut.run(t, 0.f, 1.f);
    case Ease::EaseInOutBack:
      return e::backInOut.run(t, 0.f, 1.f);
    case Ease::EaseInElastic:
      return e::elasticIn.run(t, 0.f, 1.f);
    case Ease::EaseOutElastic:
      return e::elasticOut.run(t, 0.f, 1.f);
    case Ease::EaseInOutElastic:
      return e::elasticInOut.run(t, 0.f, 1.f);
    case Ease::EaseInBounce:
      return e::bounceIn.run(t, 0.f, 1.f);
    case Ease::EaseOutBounce:
      return e::bounceOut.run(t, 0.f, 1.f);
    case Ease::EaseInOutBounce:
      return e::bounceInOut.run(t, 0.f, 1.f);
    case Ease::Spring:
      return spring(t);
  }
  return t;
}

float punchProgress(float t) {
  // Zero at both ends, so the punched value returns exactly to its start.
  if (t <= 0.f || t >= 1.f) return 0.f;
  // Three swings whose reach shrinks with the square of the time left; the first one reaches about
  // 85 % of the amount.
  constexpr float swings = 3.f;
  const float left = 1.f - t;
  // At a quarter of the time the sine is at -1 and the square at 0.5625, so the swing stands at
  // -0.5625.
  return left * left * std::sin(2.f * std::numbers::pi_v<float> * swings * t);
}

// Each replacement eases at the same end as the original; Spring settles at its end and so counts
// as an out curve.
Ease calmEase(Ease ease) {
  switch (ease) {
    case Ease::EaseInBack:
    case Ease::EaseInElastic:
    case Ease::EaseInBounce:
      return Ease::EaseInCubic;
    case Ease::EaseOutBack:
    case Ease::EaseOutElastic:
    case Ease::EaseOutBounce:
    case Ease::Spring:
      return Ease::EaseOutCubic;
    case Ease::EaseInOutBack:
    case Ease::EaseInOutElastic:
    case Ease::EaseInOutBounce:
      return Ease::EaseInOutCubic;
    // A curve not listed above comes back unchanged, so a new one that overshoots needs its own
    // case.
    default:
      return ease;
  }
}

}  // namespace bw
