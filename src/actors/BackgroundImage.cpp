/*
 * Registers the image type on top of RawImage, adding no fields.
 */
#include "actors/BackgroundImage.h"

#include "platform/describe/ComponentTypes.h"

namespace bw {

BW_COMPONENT(BackgroundImage) { d.base<RawImage>(); }

}  // namespace bw
