/*
 * Turns the player's touch into juice for the matching spell meter. The spell set through Type
 * picks the visible child, and the first frame tints and shows the glow for it. On overlap the
 * drop tries the meter on show, then walks the HUD's bars and switches to a match before handing
 * it over. JuiceCollected makes the burst, gives it to the HUD and destroys the drop.
 */
#include "spells/ArchetypeSpellJuice.h"

#include <string>
#include <vector>

#include "hud/ArchetypeSpell.h"
#include "hud/GUIManager.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/SpriteRenderer.h"

namespace bw {

namespace {

constexpr const char* kBurstTemplate = "SpellParticles";

// The result serves as a child's name and as the end of a burst template's name, so it must match
// the content exactly. A value outside the enum comes back as its number.
std::string NameOf(Spells spell) {
  switch (spell) {
    case Spells::None:
      return "None";
    case Spells::SpeedShoot:
      return "SpeedShoot";
    case Spells::ScatterShoot:
      return "ScatterShoot";
    case Spells::BigShoot:
      return "BigShoot";
  }
  return std::to_string(int(spell));
}

ArchetypeSpell* MeterOf(const SceneObject& bar) { return bar.component<ArchetypeSpell>(); }

}  // namespace

void ArchetypeSpellJuice::onCreate() {
  std::vector<SpriteRenderer*> pictures = object().findAllInSubtree<SpriteRenderer>(true);
  if (!pictures.empty()) {
    SceneObject& picked = pictures[std::size_t(Random::range(0, int(pictures.size())))]->object();
    CurrentSpell = Ref<SceneObject>(&picked);
    picked.setActive(true);
  }
  // Only direct children are searched; without a match _glow stays empty and GlowControl warns.
  for (const auto& child : object().children())
    if (child->name() == "Glow") {
      _glow = Ref<SceneObject>(child.get());
      break;
    }
}

void ArchetypeSpellJuice::Type(Spells value) {
  _type = value;
  const std::string name = NameOf(value);
  SceneObject* shown = nullptr;
  // The walk goes on past a match so that later siblings are hidden too; of children sharing a
  // name the first is shown.
  for (const auto& child : object().children()) {
    child->setActive(false);
    if (!shown && child->name() == name) shown = child.get();
  }
  if (shown) {
    shown->setActive(true);
  } else {
    Log::error("Spell transform for " + name + " not found!");
  }
}

void ArchetypeSpellJuice::StartMovement(Vector3 startingPos) { transform().setPosition(startingPos); }

// The tint is chosen from the spell as it stands now, so Type can be set after creation. A later
// Type call hides the glow until GlowControl runs again.
void ArchetypeSpellJuice::onFirstFrame() { GlowControl(_type); }

void ArchetypeSpellJuice::GlowControl(Spells type) {
  SceneObject* glow = _glow.get();
  if (!glow) {
    Log::warning("The spell juice \"" + object().name() + "\" has no child \"Glow\"");
    return;
  }
  if (SpriteRenderer* sprite = glow->component<SpriteRenderer>()) {
    switch (type) {
      case Spells::SpeedShoot:
        sprite->color = {1, 0, 0, 0.5f};
        break;
      case Spells::ScatterShoot:
        sprite->color = {1, 0.92f, 0.016f, 0.5f};
        break;
      case Spells::BigShoot:
        sprite->color = {0, 1, 1, 0.5f};
        break;
      // The glow keeps the colour it has, but is still shown below.
      case Spells::None:
        break;
    }
  }
  glow->setActive(true);
}

void ArchetypeSpellJuice::onOverlapBegin(Collider& other) {
  if (!other.object().hasTag("Player") || _triggered) return;
  if (SceneObject* shown = engine().findWithTag("SpellBar")) {
    const ArchetypeSpell* meter = MeterOf(*shown);
    if (meter && meter->Type == _type) {
      // Set before the hand-over so that a further overlap cannot pay out again. With no matching
      // meter it stays false, and a later touch tries once more.
      _triggered = true;
      JuiceCollected(*shown);
      return;
    }
  }
  GUIManager& hud = GUIManager::Instance();
  // A copy: switching meters must not disturb the walk.
  const std::vector<Ref<SceneObject>> bars = hud.SpellBars;
  for (const Ref<SceneObject>& ref : bars) {
    SceneObject* bar = ref.get();
    const ArchetypeSpell* meter = bar ? MeterOf(*bar) : nullptr;
    if (!meter || meter->Type != _type) continue;
    hud.NewSpell(*bar);
    _triggered = true;
    JuiceCollected(*bar);
  }
}

void ArchetypeSpellJuice::JuiceCollected(SceneObject& spellObject) {
  const Vector3 here = transform().position();
  SceneObject* burst = nullptr;
  if (ObjectTemplate burstTemplate = engine().resources().loadTemplate(kBurstTemplate + NameOf(_type)))
    burst = engine().instantiate(burstTemplate, here, Quaternion::identity());
  // Without its burst the juice still reaches the meter: an empty stand-in makes the flight.
  if (!burst) {
    burst = &engine().createObject(kBurstTemplate + NameOf(_type));
    burst->transform().setPosition(here);
  }
  engine().destroy(burst, kBurstLife);
  GUIManager::Instance().AddSpellJuice(_type, spellObject, *burst);
  engine().destroy(&object());
}

BW_COMPONENT(ArchetypeSpellJuice) {
  d.base<Behaviour>();
  d.field("CurrentSpell", &ArchetypeSpellJuice::CurrentSpell);
  // Type names both a getter and a setter, so the casts pick the overload.
  d.property("Type", static_cast<Spells (ArchetypeSpellJuice::*)() const>(&ArchetypeSpellJuice::Type),
             static_cast<void (ArchetypeSpellJuice::*)(Spells)>(&ArchetypeSpellJuice::Type));
}

}  // namespace bw
