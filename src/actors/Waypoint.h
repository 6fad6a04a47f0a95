#pragma once

#include "platform/scene/Behaviour.h"

namespace bw {

// Marks a point of a moving actor's path. The path itself is found by tag; this only reports the
// point to whatever it belongs to: the actor above it, or the pattern that groups it.
class Waypoint : public Behaviour {
 public:
  void AddWaypoint();
};

}  // namespace bw
