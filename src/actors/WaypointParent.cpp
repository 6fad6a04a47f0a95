/*
 * Describes WaypointParent as a Behaviour, with AddWaypoint as a named operation.
 */
#include "actors/WaypointParent.h"

#include "platform/describe/ComponentTypes.h"

namespace bw {

BW_COMPONENT(WaypointParent) {
  d.base<Behaviour>();
  d.op("AddWaypoint", &WaypointParent::AddWaypoint);
}

}  // namespace bw
