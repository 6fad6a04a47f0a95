#pragma once

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/PointerTarget.h"

namespace bw {

class Graphic;

// Base of the widgets the player works: buttons, toggles, sliders. Not interactable (itself, or
// under a canvas group that is not) it ignores the pointer and shows the disabled tint; while
// pressed it shows the pressed tint. Tints go to the target graphic (by default the graphic on
// the same object) and leave its colour alone.
class Selectable : public Component, public PointerTarget {
 public:
  bool interactable = true;
  bool enabled = true;
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Interactable and enabled, on an active object, with no canvas group above saying otherwise.
  bool isInteractable() const;
  bool isPressed() const { return pressed_; }
  // The graphic tints go to.
  Graphic* tintTarget() const;
  // Shows the current state on the target graphic; `groupsAllow` is false under a canvas group
  // that is not interactable.
  void updateTint(bool groupsAllow);

  bool pointerEnabled() const override { return enabled; }
  void pointerDown(const PointerEvent& e) override;
  void pointerUp(const PointerEvent& e) override;

 protected:
  void activationChanged(bool active) override;

 private:
  bool pressed_ = false;
};

}  // namespace bw
