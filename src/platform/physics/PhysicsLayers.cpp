/*
 * Turns a list of layer pairs into one bit mask per layer, handed to the engine's physics on
 * activation and whenever the list changes while active, and withdrawn on deactivation.
 */
#include "platform/physics/PhysicsLayers.h"

#include <array>
#include <cstdint>
#include <string>

#include "platform/content/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"

namespace bw {

void PhysicsLayers::setPairs(std::vector<LayerPair> pairs) {
  pairs_ = std::move(pairs);
  if (active_) apply();
}

void PhysicsLayers::activationChanged(bool active) {
  active_ = active;
  Engine* engine = object().engine();
  if (!engine) return;
  if (active) {
    apply();
  } else if (Physics* physics = engine->system<Physics>()) {
    // Has no effect if another PhysicsLayers has set the masks since.
    physics->clearLayerMasks(this);
  }
}

void PhysicsLayers::apply() {
  Engine* engine = object().engine();
  if (!engine) return;
  // All bits start clear, so a layer named in no valid pair touches nothing.
  std::array<std::uint16_t, kLayers> masks{};
  for (const LayerPair& p : pairs_) {
    if (p.a < 0 || p.a >= kLayers || p.b < 0 || p.b >= kLayers) {
      Log::warning("\"" + object().name() + "\": layers run from 0 to " + std::to_string(kLayers - 1) + "; the pair " +
                   std::to_string(p.a) + ", " + std::to_string(p.b) + " is left out");
      continue;
    }
    // Both directions are set because the contact filter needs each side to accept the other: pair
    // 1, 3 adds 8 to masks[1] and 2 to masks[3].
    masks[std::size_t(p.a)] |= std::uint16_t(1u << p.b);
    masks[std::size_t(p.b)] |= std::uint16_t(1u << p.a);
  }
  Physics::of(*engine).setLayerMasks(this, masks);
}

BW_RECORD(LayerPair) {
  d.field("a", &LayerPair::a);
  d.field("b", &LayerPair::b);
}

BW_COMPONENT(PhysicsLayers) { d.property("pairs", &PhysicsLayers::pairs, &PhysicsLayers::setPairs); }

}  // namespace bw
