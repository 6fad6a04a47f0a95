#pragma once

#include <cstdint>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace bw {

class Physics;

// Moves its object by a constant velocity during the physics step, on scaled time; no gravity.
// Colliders on the object and its children follow, since they track world transforms.
class Body : public Component {
 public:
  ~Body() override;

  // World units per second.
  Vector3 velocity() const { return velocity_; }
  void setVelocity(Vector3 velocity);


 protected:
  void activationChanged(bool active) override;

 private:
  friend class Physics;

  Vector3 velocity_{};
  Physics* physics_ = nullptr;
  std::uint32_t index_ = 0;
};

}  // namespace bw
