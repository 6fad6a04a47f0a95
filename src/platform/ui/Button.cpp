/*
 * Passes a click on to onClick only while the button is interactable.
 */
#include "platform/ui/Button.h"

namespace bw {

void Button::pointerClick(const PointerEvent&) {
  if (isInteractable()) onClick.invoke();
}

BW_COMPONENT(Button) {
  d.base<Selectable>();
  d.field("onClick", &Button::onClick);
}

}  // namespace bw
