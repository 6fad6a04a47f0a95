/*
 * Works out whether a widget takes input and which of three tints its graphic shows. The press
 * handlers and activationChanged keep one pressed flag, which updateTint turns into a tint when
 * its caller runs it; a press changes no colour by itself.
 */
#include "platform/ui/Selectable.h"

#include "platform/describe/ComponentTypes.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace bw {

bool Selectable::isInteractable() const {
  if (!interactable || !enabled || isDestroying() || !object().isActiveInTree()) return false;
  return CanvasGroup::allowsInteraction(object());
}

Graphic* Selectable::tintTarget() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return object().component<Graphic>();
}

// Disabled wins over pressed: a widget switched off in mid-press shows the disabled tint though
// pressed_ is still set.
void Selectable::updateTint(bool groupsAllow) {
  Graphic* g = tintTarget();
  if (!g) return;
  const bool usable = groupsAllow && interactable && enabled;
  g->setStateTint(!usable ? disabledColor : pressed_ ? pressedColor : normalColor);
}

void Selectable::pointerDown(const PointerEvent&) {
  if (isInteractable()) pressed_ = true;
}

void Selectable::pointerUp(const PointerEvent&) { pressed_ = false; }

// Without this, a widget hidden while pressed could come back still pressed.
void Selectable::activationChanged(bool active) {
  if (!active) pressed_ = false;
}

BW_COMPONENT(Selectable) {
  d.baseOnly();
  d.field("interactable", &Selectable::interactable);
  d.field("enabled", &Selectable::enabled);
  d.field("targetGraphic", &Selectable::targetGraphic);
  d.field("normalColor", &Selectable::normalColor);
  d.field("pressedColor", &Selectable::pressedColor);
  d.field("disabledColor", &Selectable::disabledColor);
}

}  // namespace bw
