/*
 * Describes a mask's two switches under their field names.
 */
#include "platform/ui/Mask.h"

#include "platform/describe/ComponentTypes.h"

namespace bw {

BW_COMPONENT(Mask) {
  d.field("showGraphic", &Mask::showGraphic);
  d.field("enabled", &Mask::enabled);
}

}  // namespace bw
