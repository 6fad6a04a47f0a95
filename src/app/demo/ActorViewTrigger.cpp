/*
 * Sets IsInView on the ArchetypeMove of an object whose collider begins to overlap this one;
 * objects without that component are ignored.
 */
#include "app/demo/ActorViewTrigger.h"

#include "actors/ArchetypeMove.h"
#include "platform/content/ComponentTypes.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"

namespace bw {

void ActorViewTrigger::onOverlapBegin(Collider& other) {
  if (ArchetypeMove* actor = other.object().getComponent<ArchetypeMove>()) actor->IsInView = true;
}

BW_COMPONENT(ActorViewTrigger) { d.base<Behaviour>(); }

}  // namespace bw
