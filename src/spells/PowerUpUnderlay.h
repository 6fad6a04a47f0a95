#pragma once

#include <string_view>
#include <vector>

#include "core/Spells.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class SceneObject;
class SpriteRenderer;

// The spinning rings under the hero: one more for each power-up level gained, one fewer for each
// hit survived. Each spell colour has its own set of rings under its own parent; the ring count is
// shared by all colours, so a new colour carries on from the rings already shown.
class PowerUpUnderlay : public Behaviour {
 public:
  // Grown size of a ring, and the seconds it takes to grow and to shrink away.
  static constexpr float kRingScale = 1.42f;
  static constexpr float kGrowTime = 2.f;
  static constexpr float kShrinkTime = 1.f;
  // One slow spin of two full turns, repeated for as long as the ring shows.
  static constexpr float kSpinDegrees = 720.f;
  static constexpr float kSpinTime = 50.f;

  // Rings for BigShoot, and for any spell without a colour of its own.
  Ref<SceneObject> BlueSpellParent;
  Ref<SceneObject> RedSpellParent;     // SpeedShoot
  Ref<SceneObject> YellowSpellParent;  // ScatterShoot

  // Shows the ring set of `type` with all of its rings hidden; the ring count stays as it is.
  void Setup(Spells type);
  // Grows and spins the next ring of the current set; nothing once every ring is out.
  void Add();
  // Shrinks the last ring away (it stays active at scale 0); nothing when no ring is out.
  void Subtract();

  // Index of the last ring added, -1 when none.
  int ringIndex() const { return _ringIndex; }
  // The ring set chosen by the last Setup, in subtree order.
  const std::vector<Ref<SpriteRenderer>>& underlayRings() const { return _underlayRings; }


 private:
  std::vector<Ref<SpriteRenderer>> _underlayRings;
  int _ringIndex = -1;
};

}  // namespace bw
