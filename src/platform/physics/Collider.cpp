#include "platform/physics/Collider.h"

#include "platform/describe/ComponentTypes.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"

namespace bw {

Collider::~Collider() { leave(); }

void Collider::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled_ && active_) {
    join();
  } else if (!enabled_) {
    leave();
  }
}

void Collider::setTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  if (physics_ && body_) physics_->refilter(*this);
}

// The physics world keeps its own copy of the shape's measures beside the other colliders, so
// that a step reads them without visiting every collider.
void Collider::setCenter(Vector3 center) {
  center_ = center;
  if (physics_ && body_) physics_->reshape(*this);
}

void Collider::setDims(Vector3 dims) {
  dims_ = dims;
  if (physics_ && body_) physics_->reshape(*this);
}

void Collider::activationChanged(bool active) {
  active_ = active;
  if (active && enabled_) {
    join();
  } else if (!active) {
    leave();
  }
}

void Collider::join() {
  if (body_) return;
  Engine* engine = object().engine();
  if (!engine) return;
  Physics::of(*engine).add(*this);
}

void Collider::leave() {
  if (physics_ && body_) physics_->remove(*this);
}

// Through the setters, so that a collider already in the world is kept up to date.
BW_COMPONENT(Collider) {
  d.baseOnly();
  d.property("enabled", &Collider::enabled, &Collider::setEnabled);
  d.property("isTrigger", &Collider::isTrigger, &Collider::setTrigger);
  d.property("center", &Collider::center, &Collider::setCenter);
}

}  // namespace bw
