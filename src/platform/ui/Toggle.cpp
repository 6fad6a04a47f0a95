/*
 * Holds an on/off state and keeps the graphic's visibility in step with it; setIsOn ignores a
 * value already held, so listeners hear only real changes.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/Graphic.h"

namespace bw {

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  setIsOnWithoutNotify(on);
  onValueChanged.invoke(ActionValue{on});
}

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  updateGraphic();
}

void Toggle::updateGraphic() {
  if (Graphic* g = graphic.get()) g->setShown(isOn_);
}

void Toggle::pointerClick(const PointerEvent&) {
  if (isInteractable()) setIsOn(!isOn_);
}

BW_COMPONENT(Toggle) {
  d.base<Selectable>();
  // Set through the silent setter, so writing this property notifies no listener.
  d.property("isOn", &Toggle::isOn, &Toggle::setIsOnWithoutNotify);
  d.field("graphic", &Toggle::graphic);
  d.field("onValueChanged", &Toggle::onValueChanged);
}

}  // namespace bw
