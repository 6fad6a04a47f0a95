#pragma once

#include "platform/scene/Behaviour.h"

namespace bw {

// Marks a pattern object that groups the waypoints of a path, so a path shape can be kept in a
// template of its own and placed under any actor.
class WaypointParent : public Behaviour {
 public:
  // The pattern needs nothing from its points: the actor collects them by tag.
  void AddWaypoint() {}
};

}  // namespace bw
