/*
 * Registers BackgroundImage with RawImage as its base, adding no fields.
 */
#include "actors/BackgroundImage.h"

#include "platform/content/ComponentTypes.h"

namespace bw {

BW_COMPONENT(BackgroundImage) { d.base<RawImage>(); }

}  // namespace bw
