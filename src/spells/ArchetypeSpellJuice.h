#pragma once

#include "actors/JuiceDrop.h"
#include "core/Spells.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace bw {

class Collider;

// A drop of spell juice left by a freed villager. It rides with the scrolling level until the hero
// touches it; then a burst of its colour flies to the spell's meter, the meter grows a step and the
// drop is gone. Its children are the pictures of each spell, named after the spell, and a "Glow"
// tinted in the spell's colour.
class ArchetypeSpellJuice : public JuiceDrop {
 public:
  // Seconds the burst lives: a little longer than its flight to the meter.
  static constexpr float kBurstLife = 3.1f;

  // The picture picked at random on creation.
  Ref<SceneObject> CurrentSpell;

  Spells Type() const { return _type; }
  // Shows the child of the spell and hides the others, the glow included until the first frame.
  void Type(Spells value) override;
  // Places the drop where the actor that dropped it stood; it has no motion of its own.
  void StartMovement(Vector3 startingPos) override;
  void GlowControl(Spells type);
  // `spellObject` is the HUD meter that takes the juice.
  void JuiceCollected(SceneObject& spellObject);

  bool triggered() const { return _triggered; }

 protected:
  void onCreate() override;
  void onFirstFrame() override;
  void onOverlapBegin(Collider& other) override;

 private:
  Spells _type = Spells::None;
  Ref<SceneObject> _glow;
  bool _triggered = false;
};

}  // namespace bw
