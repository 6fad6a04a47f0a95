/*
 * Works out the colour a graphic is drawn with and describes its fields.
 */
#include "platform/ui/Graphic.h"

#include "platform/describe/ComponentTypes.h"

namespace bw {

Color Graphic::drawnColor(float groupAlpha) const {
  // Hiding only zeroes the alpha; `color` and the tint stay untouched.
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, shown_ ? color.a * tint_.a * groupAlpha : 0.f};
}

BW_COMPONENT(Graphic) {
  d.baseOnly();
  d.field("color", &Graphic::color);
  d.field("raycastTarget", &Graphic::raycastTarget);
  d.field("enabled", &Graphic::enabled);
}

}  // namespace bw
