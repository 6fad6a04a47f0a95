#pragma once

#include "platform/scene/Behaviour.h"

namespace bw {

// Sits beside a trigger collider that encloses the play area: a moving actor that drifts out of it
// is taken away with its path. Bubbles, pickups and anything else that leaves are left alone.
class SceneLimiter : public Behaviour {
 protected:
  void onOverlapEnd(Collider& other) override;
};

}  // namespace bw
