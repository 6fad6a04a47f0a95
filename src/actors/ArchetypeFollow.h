#pragma once

#include "actors/ArchetypeMove.h"
#include "platform/math/Vector3.h"

namespace bw {

// An enemy that chases the hero for a while once it reaches the screen, then gives up and goes on
// along its waypoint path like any moving actor.
class ArchetypeFollow : public ArchetypeMove {
 public:
  // Chase smoothing: the smooth time is the distance to the hero times this, over 10.
  float FollowDistance = 2;
  // Seconds of chase left; counted down in place.
  float FollowDuration = 4;

 protected:
  void onFrame() override;

 private:
  friend struct ArchetypeFollowProbe;

  bool _chase = true;
  Vector3 _playerPos{};
  Vector3 _thisPos{};
  Vector3 _velocity{};
};

}  // namespace bw
