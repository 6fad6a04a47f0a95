/*
 * Shows power-up levels as rings that grow in, spin and shrink away. Setup must come first, since
 * it fills the list that Add and Subtract index; until then both return at once. The index
 * outlives a change of set: at index 1, with a new set of four, the next Add shows ring 2.
 */
#include "spells/PowerUpUnderlay.h"

#include <string>

#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/loop/Tween.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"

namespace bw {

void PowerUpUnderlay::Setup(Spells type) {
  const char* which = "BlueSpellParent";
  Ref<SceneObject> chosen = BlueSpellParent;
  if (type == Spells::ScatterShoot) {
    which = "YellowSpellParent";
    chosen = YellowSpellParent;
  } else if (type == Spells::SpeedShoot) {
    which = "RedSpellParent";
    chosen = RedSpellParent;
  }
  SceneObject* parent = chosen.get();
  // Leaves before the list is cleared, so the previous set stays in use.
  if (!parent) {
    Log::warning(std::string("PowerUpUnderlay on \"") + object().name() + "\" has no " + which);
    return;
  }
  // Sets shown before stay up: their rings still count toward the shared ring index.
  parent->setActive(true);
  _underlayRings.clear();
  for (SpriteRenderer* ring : parent->findAllInSubtree<SpriteRenderer>(true)) {
    _underlayRings.emplace_back(ring);
    ring->object().setActive(false);
  }
}

void PowerUpUnderlay::Add() {
  // The size becomes an int before the subtraction, so an empty list gives -1 and stops here. With
  // three rings, the last Add to take effect moves the index from 1 to 2.
  if (_ringIndex >= int(_underlayRings.size()) - 1) return;
  ++_ringIndex;
  SpriteRenderer* ring = _underlayRings[std::size_t(_ringIndex)].get();
  // A ring that is gone still uses up its index, which keeps Add and Subtract in step.
  if (!ring) return;
  SceneObject& o = ring->object();
  o.transform().setLocalScale(Vector3::zero());
  o.setActive(true);
  Tween::scaleTo(o, {.to = Vector3::one() * kRingScale,
                     .time = kGrowTime,
                     .ease = Ease::EaseOutElastic,
                     .name = "scale" + std::to_string(_ringIndex)});
  // Neighbouring rings turn against each other.
  const float turn = _ringIndex % 2 == 0 ? kSpinDegrees : -kSpinDegrees;
  // 720 degrees is a whole number of turns, so the loop restarts without a jump; over 50 seconds
  // that is 14.4 degrees a second.
  Tween::rotateBy(o, {.by = {0, 0, turn}, .time = kSpinTime, .ease = Ease::Linear, .loop = TweenLoop::Loop});
}

void PowerUpUnderlay::Subtract() {
  if (_ringIndex < 0 || _ringIndex >= int(_underlayRings.size())) return;
  if (SpriteRenderer* ring = _underlayRings[std::size_t(_ringIndex)].get()) {
    SceneObject& o = ring->object();
    // Ends the growth and the endless spin first, or a ring still growing would have two tweens
    // driving its scale.
    Tween::stopTweens(o);
    Tween::scaleTo(o, {.to = Vector3::zero(), .time = kShrinkTime, .ease = Ease::EaseInElastic});
  }
  --_ringIndex;
}

// The power-up kinds by name, for content and for the UI wiring of operations that take one.
[[maybe_unused]] static const bool spellsDescribed = [] {
  ComponentTypes::describeEnum<Spells>({{"None", Spells::None},
                                        {"SpeedShoot", Spells::SpeedShoot},
                                        {"ScatterShoot", Spells::ScatterShoot},
                                        {"BigShoot", Spells::BigShoot}});
  return true;
}();

BW_COMPONENT(PowerUpUnderlay) {
  d.base<Behaviour>();
  d.field("BlueSpellParent", &PowerUpUnderlay::BlueSpellParent);
  d.field("RedSpellParent", &PowerUpUnderlay::RedSpellParent);
  d.field("YellowSpellParent", &PowerUpUnderlay::YellowSpellParent);
  d.op("Setup", &PowerUpUnderlay::Setup);
  d.op("Add", &PowerUpUnderlay::Add);
  d.op("Subtract", &PowerUpUnderlay::Subtract);
}

}  // namespace bw
