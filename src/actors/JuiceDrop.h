#pragma once

#include "core/Spells.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"

namespace bw {

// The spell juice an actor leaves behind, as the actor sees it: the actor picks the spell and the
// spot, and the drop (ArchetypeSpellJuice, with the pickup and the HUD's part) does the rest.
class JuiceDrop : public Behaviour {
 public:
  // Shows the picture of the spell and keeps it as the drop's kind.
  virtual void Type(Spells value) = 0;
  // Places the drop where the actor that dropped it stood.
  virtual void StartMovement(Vector3 startingPos) = 0;
};

}  // namespace bw
