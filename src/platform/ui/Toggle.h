#pragma once

#include <string_view>

#include "platform/actions/UiActions.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"

namespace bw {

class Graphic;

// An on/off switch: a click flips it; `graphic` (the check mark) shows only while it is on.
// onValueChanged hears the new state (a bool) whenever it changes through setIsOn or a click.
class Toggle : public Selectable {
 public:
  Ref<Graphic> graphic;
  UiActions onValueChanged;

  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  // Shows or hides the graphic to match the state.
  void updateGraphic();

  unsigned pointerInterests() const override { return kPress | kClick; }
  void pointerClick(const PointerEvent& e) override;

 private:
  bool isOn_ = true;
};

}  // namespace bw
