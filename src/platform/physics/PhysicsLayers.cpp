/*
 * Turns the listed layer pairs into a symmetric table of 16 masks and hands it to the engine's
 * physics while the component is active. New pairs and activation both end in apply, which builds
 * the table afresh; deactivation withdraws it. The rest reads a layer from content as a name or a
 * number and writes it back the same way.
 */
#include "platform/physics/PhysicsLayers.h"

#include <array>
#include <cstdint>
#include <string>

#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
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
  // Leaving looks physics up without adding it, whereas apply goes through Physics::of, which adds
  // it on first use.
  if (active) {
    apply();
  } else if (Physics* physics = engine->system<Physics>()) {
    physics->clearLayerMasks(this);
  }
}

void PhysicsLayers::apply() {
  Engine* engine = object().engine();
  if (!engine) return;
  // Masks start at zero, so with an empty list no layer touches another.
  std::array<std::uint16_t, kLayers> masks{};
  for (const LayerPair& p : pairs_) {
    const int a = p.a.value, b = p.b.value;
    // This check has to come before the shift and the indexing below; a bad pair is dropped and
    // the others still count.
    if (a < 0 || a >= kLayers || b < 0 || b >= kLayers) {
      Log::warning("\"" + object().name() + "\": layers run from 0 to " + std::to_string(kLayers - 1) + "; the pair " +
                   std::to_string(a) + ", " + std::to_string(b) + " is left out");
      continue;
    }
    // Both directions are set: the pair 1, 3 puts bit 3 (value 8) in masks[1] and bit 1 (value 2)
    // in masks[3].
    masks[std::size_t(a)] |= std::uint16_t(1u << b);
    masks[std::size_t(b)] |= std::uint16_t(1u << a);
  }
  Physics::of(*engine).setLayerMasks(this, masks);
}

void ContentValue<LayerNumber>::read(ValueReader& in, LayerNumber& out) {
  if (in.isString()) {
    std::string problem;
    if (auto n = Content::layerNumber(Resources::of(in.context()), in.document().string(in.node()), problem)) {
      out.value = *n;
    } else {
      in.reject(problem);
    }
    return;
  }
  auto n = in.integer("a layer name or number");
  // The range is tested before the number is narrowed to int; on failure out keeps its value.
  if (n && (*n < 0 || *n >= PhysicsLayers::kLayers)) {
    in.fail("a layer name or number 0.." + std::to_string(PhysicsLayers::kLayers - 1));
  } else if (n) {
    out.value = int(*n);
  }
}

void ContentValue<LayerNumber>::write(const LayerNumber& value, ValueWriter& out) {
  Resources* resources = Resources::current();
  if (std::string name = resources ? Content::layerName(*resources, value.value) : std::string(); !name.empty()) {
    out.string(name);
  } else {
    out.integer(value.value);
  }
}

BW_RECORD(LayerPair) {
  d.field("a", &LayerPair::a);
  d.field("b", &LayerPair::b);
}

BW_COMPONENT(PhysicsLayers) { d.property("pairs", &PhysicsLayers::pairs, &PhysicsLayers::setPairs); }

}  // namespace bw
