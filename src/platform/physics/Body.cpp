#include "platform/physics/Body.h"

#include "platform/describe/ComponentTypes.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"

namespace bw {

Body::~Body() {
  if (physics_) physics_->remove(*this);
}

void Body::setVelocity(Vector3 velocity) {
  velocity_ = velocity;
  // The physics step reads its own copy, kept beside the other moving bodies.
  if (physics_) physics_->movers_[index_].velocity = velocity;
}

void Body::activationChanged(bool active) {
  if (active) {
    if (physics_) return;
    if (Engine* engine = object().engine()) Physics::of(*engine).add(*this);
  } else if (physics_) {
    physics_->remove(*this);
  }
}

// {"type": "Body", "velocity": [0, 15, 0]}
BW_COMPONENT(Body) { d.property("velocity", &Body::velocity, &Body::setVelocity).range(-100000, 100000); }

}  // namespace bw
