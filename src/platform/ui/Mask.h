#pragma once

#include <string_view>

#include "platform/scene/Component.h"

namespace bw {

// Clips the object's children to its rectangle (its bounding box on screen when turned), for
// drawing and for the pointer alike. The object's own graphic shows unless showGraphic is off.
class Mask : public Component {
 public:
  bool showGraphic = true;
  bool enabled = true;

};

}  // namespace bw
