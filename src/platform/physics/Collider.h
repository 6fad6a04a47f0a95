#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

class b2Body;

namespace bw {

class Behaviour;
class Physics;

// A shape in the x-y plane that reports contacts to the behaviours of its object (z only orders
// drawing). The shape follows the object's world position, rotation and scale. A collider takes
// part in contacts and queries while its object is active and it is switched on; leaving, for
// whatever reason, sends no exit to anyone.
class Collider : public Component {
 public:
  enum class Shape { Sphere, Box };

  ~Collider() override;

  bool enabled() const { return enabled_; }
  // Switching off takes the collider out of contacts at once; switching on again enters whatever
  // it overlaps at the next physics step.
  void setEnabled(bool enabled);
  // A contact is reported only when at least one of the two colliders is a trigger.
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);
  // Offset of the shape from the object's origin, in the object's own space.
  Vector3 center() const { return center_; }
  void setCenter(Vector3 center);

  Shape shape() const { return shape_; }
  // True while the collider takes part in contacts and queries.
  bool inWorld() const { return body_ != nullptr; }

 protected:
  Collider(Shape shape, Vector3 dims) : dims_(dims), shape_(shape) {}
  void activationChanged(bool active) override;

  // The shape's own measures: a sphere's radius in x, a box's size. Kept here, beside the rest
  // of what each physics step reads, rather than behind a virtual call.
  Vector3 dims_;
  void setDims(Vector3 dims);

 private:
  friend class Physics;

  void join();
  void leave();

  // Read by every step.
  Shape shape_;
  bool enabled_ = true;
  bool trigger_ = false;
  bool active_ = false;
  Vector3 center_{};

  b2Body* body_ = nullptr;
  Physics* physics_ = nullptr;
  std::uint32_t index_ = 0;       // place in the physics world's list of members
  std::uint64_t membership_ = 0;  // new each time the collider joins, so stale contacts are dropped
  // The behaviours of the object, found again whenever its components change (they only ever
  // grow at the end or lose entries in place, so their count and last one tell).
  std::vector<Behaviour*> listeners_;
  std::size_t listenersFor_ = 0;
  std::uint64_t listenersLast_ = 0;
};

}  // namespace bw
