#pragma once

#include "platform/scene/Routine.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"

namespace bw {

class SpriteRenderer;

// The red blink of a hit, shared by the hero (a hit) and the wizard (his defeat). Each blink tints
// the sprite red for half a blink, then clears it for the other half, and leaves it white; a
// sprite gone meanwhile is skipped and the blinks keep their time. With reduced motion the tint
// is a pale red and the gap a dim white instead of a flash and a vanishing.
class RedBlink {
 public:
  // Seconds of game time of each half of one blink.
  static constexpr double kHalf = 0.1;

  // Blinks `sprite` `blinks` times (2 × kHalf seconds each); awaited as a step of the caller's
  // routine, and stopped with it.
  static Routine Run(Ref<SpriteRenderer> sprite, int blinks);

  // The colours of the two halves, as they are for the current comfort settings.
  static Color tint();
  static Color gap();
};

}  // namespace bw
