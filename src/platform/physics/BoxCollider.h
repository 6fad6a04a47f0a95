#pragma once

#include "platform/physics/Collider.h"

namespace bw {

// A rectangle in the x-y plane, turned with the object's rotation about z. Its world size is the
// size times the object's world scale; z is ignored.
class BoxCollider : public Collider {
 public:
  explicit BoxCollider(Vector3 size = Vector3::one()) : Collider(Shape::Box, size) {}

  Vector3 size() const { return dims_; }
  void setSize(Vector3 size) { setDims(size); }

};

}  // namespace bw
