/*
 * Passes a waypoint's AddWaypoint call to the object directly above it, trying an ArchetypeMove
 * first and a WaypointParent only when there is none; with neither, nothing happens.
 */
#include "actors/Waypoint.h"

#include "actors/ArchetypeMove.h"
#include "actors/WaypointParent.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/scene/SceneObject.h"

namespace bw {

void Waypoint::AddWaypoint() {
  SceneObject* parent = object().parent();
  if (!parent) return;
  if (ArchetypeMove* actor = parent->component<ArchetypeMove>()) {
    actor->AddWaypoint();
  } else if (WaypointParent* pattern = parent->component<WaypointParent>()) {
    pattern->AddWaypoint();
  }
}

BW_COMPONENT(Waypoint) {
  d.base<Behaviour>();
  d.op("AddWaypoint", &Waypoint::AddWaypoint);
}

}  // namespace bw
