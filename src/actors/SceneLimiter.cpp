/*
 * Looks for an ArchetypeMove on whatever stops overlapping, and uses DestroyObject so the path's
 * local parent goes too.
 */
#include "actors/SceneLimiter.h"

#include "actors/ArchetypeMove.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"

namespace bw {

void SceneLimiter::onOverlapEnd(Collider& other) {
  if (ArchetypeMove* actor = other.object().component<ArchetypeMove>()) actor->DestroyObject();
}

BW_COMPONENT(SceneLimiter) { d.base<Behaviour>(); }

}  // namespace bw
