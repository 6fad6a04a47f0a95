#include "platform/physics/BoxCollider.h"

#include "platform/describe/ComponentTypes.h"

namespace bw {

// {"type": "BoxCollider", "size": [10, 18, 1], "isTrigger": true}
BW_COMPONENT(BoxCollider) {
  d.base<Collider>();
  d.property("size", &BoxCollider::size, &BoxCollider::setSize).range(0, 100000);
}

}  // namespace bw
