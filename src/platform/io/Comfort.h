#pragma once

namespace bw {

// The player's comfort settings that the engine itself honours. With reduced motion, punches (the
// wobble of a header, a banner, a pressed meter) swing a fifth as far and particle bursts throw a
// fifth as many particles; they still take as long and end where they would have, so play is the
// same either way. Set from the saved preference "reducedMotion", or by the browser's
// prefers-reduced-motion.
class Comfort {
 public:
  static constexpr const char* kReducedMotionKey = "reducedMotion";
  static constexpr float kReducedMotionScale = 0.2f;

  static bool reducedMotion();
  static void setReducedMotion(bool on);
  // 1, or kReducedMotionScale with reduced motion: what a punch's swing or a burst's count is multiplied by.
  static float motionScale() { return reducedMotion() ? kReducedMotionScale : 1.f; }

  // As at start-up: full motion.
  static void reset() { setReducedMotion(false); }
};

}  // namespace bw
