#pragma once

#include <string_view>

#include "actors/ArchetypeMove.h"
#include "core/Spells.h"
#include "platform/scene/Ref.h"

namespace bw {

class SceneObject;

// A spell meter on the HUD: it grows one step per juice pickup of its spell, and when the fill of
// the last step lands it empties and announces the power-up. The copies inside the pause menu carry
// it too but are only ever sized by the HUD manager. None of the moving actor's motion applies.
class ArchetypeSpell : public ArchetypeMove {
 public:
  static constexpr float kFillTime = 1.f;
  static constexpr float kFillDelay = 1.f;
  static constexpr float kPunchTime = 5.f;
  static constexpr float kPunchDegrees = 50.f;
  static constexpr float kSettleTime = 0.1f;

  Spells Type = Spells::None;

  // Grows the meter by `amount` UI units; `isFull` marks the fill that completes it. A call during
  // a running fill only queues its amount.
  void Fill(float amount, bool isFull);
  void AdjustSpellLevel(float spellSize);
  void SpellLevelAdjusted(bool full);
  void RotateDone();

  // The meter's height in UI units.
  float fillHeight() const;
  void setFillHeight(float height);
  bool filling() const { return isFilling; }
  float queued() const { return queueAmount; }


 protected:
  void onCreate() override;

 private:
  Ref<SceneObject> spellFill;
  bool isFilling = false;
  float queueAmount = 0;
};

}  // namespace bw
