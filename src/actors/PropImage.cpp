/*
 * Registers the image type on top of RawImage, adding no fields.
 */
#include "actors/PropImage.h"

#include "platform/describe/ComponentTypes.h"

namespace bw {

BW_COMPONENT(PropImage) { d.base<RawImage>(); }

}  // namespace bw
