#pragma once

#include "core/GameEvent.h"
#include "core/Spells.h"

namespace bw {

// A power-up level of one spell is gained (powerUp true) or lost.
class SpellEvent : public GameEvent {
 public:
  SpellEvent(Spells type, bool power) : powerType(type), powerUp(power) {}

  const Spells powerType;
  // The one field a holder of the record may change afterwards.
  bool powerUp;
};

}  // namespace bw
