#pragma once

#include "platform/physics/Collider.h"

namespace bw {

// A circle in the x-y plane. Its world radius is the radius times the larger of the object's
// world scale on x and y.
class SphereCollider : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f) : Collider(Shape::Sphere, {radius, 0, 0}) {}

  float radius() const { return dims_.x; }
  void setRadius(float radius) { setDims({radius, dims_.y, dims_.z}); }

};

}  // namespace bw
