#pragma once

#include <cstdint>

namespace bw {

// Shape of a tween's progress over its time. The Penner curves, plus the springy curve that
// overshoots and settles.
enum class Ease : std::uint8_t {
  Linear,
  EaseInSine,
  EaseOutSine,
  EaseInOutSine,
  EaseInQuad,
  EaseOutQuad,
  EaseInOutQuad,
  EaseInCubic,
  EaseOutCubic,
  EaseInOutCubic,
  EaseInQuart,
  EaseOutQuart,
  EaseInOutQuart,
  EaseInQuint,
  EaseOutQuint,
  EaseInOutQuint,
  EaseInExpo,
  EaseOutExpo,
  EaseInOutExpo,
  EaseInCirc,
  EaseOutCirc,
  EaseInOutCirc,
  EaseInBack,
  EaseOutBack,
  EaseInOutBack,
  EaseInElastic,
  EaseOutElastic,
  EaseInOutElastic,
  EaseInBounce,
  EaseOutBounce,
  EaseInOutBounce,
  Spring,
};

// Number of eases, for tables and tests that walk all of them.
inline constexpr int kEaseCount = int(Ease::Spring) + 1;

// Eased progress for a linear progress t in [0, 1]: 0 at t <= 0 and exactly 1 at t >= 1; back,
// elastic and spring overshoot in between. Used as a multiplier of (end - start).
float easeProgress(Ease ease, float t);

// The ease that reduced motion uses in place of `ease`: back, elastic, bounce and spring, which
// overshoot or wobble, become the cubic curve of the same direction; the others stay. Start, end
// and timing are those of the original.
Ease calmEase(Ease ease);

// Offset of a punch at progress t, as a fraction of the punch amount: a swing out that decays as it
// oscillates, exactly 0 at t = 0 and at t >= 1.
float punchProgress(float t);

}  // namespace bw
