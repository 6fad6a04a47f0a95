#include "platform/physics/SphereCollider.h"

#include "platform/describe/ComponentTypes.h"

namespace bw {

// {"type": "SphereCollider", "radius": 0.4, "isTrigger": true}
BW_COMPONENT(SphereCollider) {
  d.base<Collider>();
  d.property("radius", &SphereCollider::radius, &SphereCollider::setRadius).range(0, 100000);
}

}  // namespace bw
