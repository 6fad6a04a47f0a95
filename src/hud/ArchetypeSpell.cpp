#include "hud/ArchetypeSpell.h"

#include "core/Events.h"
#include "core/SpellEvent.h"
#include "hud/GUIManager.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/loop/Tween.h"
#include "platform/scene/SceneObject.h"

namespace bw {

// The meter's own creation step stands in for the moving actor's: without a moving transform the
// inherited per-frame step leaves the meter where the HUD put it.
void ArchetypeSpell::onCreate() {
  spellFill = Ref<SceneObject>(&object());
  if (!object().rect()) Log::warning("The spell meter \"" + object().name() + "\" has no UI rectangle");
}

float ArchetypeSpell::fillHeight() const {
  const SceneObject* fill = spellFill.get();
  return fill && fill->rect() ? fill->rect()->sizeDelta.y : 0.f;
}

void ArchetypeSpell::setFillHeight(float height) {
  SceneObject* fill = spellFill.get();
  if (fill && fill->rect()) fill->rect()->sizeDelta.y = height;
}

// The fill and the wobble run on game time: a meter stands still with the game in slow motion or
// under the pause menu and goes on when play does.
void ArchetypeSpell::Fill(float amount, bool isFull) {
  if (isFilling) {
    queueAmount = amount;
    return;
  }
  isFilling = true;
  const float from = fillHeight();
  Tween::valueTo(object(),
                 {.from = from,
                  .to = from + amount,
                  .time = kFillTime,
                  .delay = kFillDelay,
                  .ease = Ease::EaseOutSine,
                  .onComplete = TweenCallback::bind(this, &ArchetypeSpell::SpellLevelAdjusted, isFull)},
                 this, &ArchetypeSpell::AdjustSpellLevel);
  if (SceneObject* parent = object().parent())
    Tween::punchRotation(*parent, {.amount = {kPunchDegrees, kPunchDegrees, kPunchDegrees},
                                   .time = kPunchTime,
                                   .delay = kFillDelay,
                                   .onComplete = TweenCallback::bind(this, &ArchetypeSpell::RotateDone)});
}

void ArchetypeSpell::AdjustSpellLevel(float spellSize) {
  setFillHeight(spellSize);
  GUIManager::Instance().UpdatePauseMenu(Type, spellSize);
}

void ArchetypeSpell::RotateDone() {
  if (SceneObject* parent = object().parent())
    Tween::rotateTo(*parent, {.to = {0, 0, 0}, .time = kSettleTime, .ease = Ease::EaseOutSine});
}

void ArchetypeSpell::SpellLevelAdjusted(bool full) {
  isFilling = false;
  if (full) {
    setFillHeight(0);
    Events::instance().Raise(SpellEvent(Type, true));
    GUIManager::Instance().EmptySpells();
  } else if (queueAmount > 0) {
    const float from = fillHeight();
    Tween::valueTo(object(),
                   {.from = from,
                    .to = from + queueAmount,
                    .time = kFillTime,
                    .ease = Ease::EaseOutSine,
                    .onComplete = TweenCallback::bind(this, &ArchetypeSpell::SpellLevelAdjusted, true)},
                   this, &ArchetypeSpell::AdjustSpellLevel);
    queueAmount = 0;
  }
}

BW_COMPONENT(ArchetypeSpell) {
  d.base<ArchetypeMove>();
  d.field("Type", &ArchetypeSpell::Type);
  d.op("RotateDone", &ArchetypeSpell::RotateDone);
}

}  // namespace bw
