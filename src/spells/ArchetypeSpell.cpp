/*
 * Gives a meter its neutral defaults: its own object serves as the fill, the height reads 0, and
 * the remaining operations here do nothing.
 */
#include "spells/ArchetypeSpell.h"

#include "platform/scene/SceneObject.h"

namespace bw {

void ArchetypeSpell::onCreate() { spellFill = Ref<SceneObject>(&object()); }

float ArchetypeSpell::fillHeight() const { return 0; }
void ArchetypeSpell::setFillHeight(float) {}
void ArchetypeSpell::Fill(float, bool) {}
void ArchetypeSpell::AdjustSpellLevel(float) {}
void ArchetypeSpell::SpellLevelAdjusted(bool) {}
void ArchetypeSpell::RotateDone() {}

}  // namespace bw
