#pragma once

#include <string_view>

#include "platform/actions/UiActions.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"

namespace bw {

class SceneObject;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue (whole numbers only when asked), shown by a fill
// rectangle that stretches to it and a handle that sits at it; both follow the value through
// their anchors. Pressing the track jumps to that point, dragging moves the value with the finger
// (pressing the handle keeps where on the handle the finger is). onValueChanged hears the new
// value (a float) whenever it changes through setValue or the pointer.
class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<SceneObject> fillRect;
  Ref<SceneObject> handleRect;
  UiActions onValueChanged;

  float value() const;
  void setValue(float v);
  void setValueWithoutNotify(float v);
  // The value as a share of the range, 0..1.
  float normalizedValue() const;
  void setNormalizedValue(float n);
  // Moves the fill's and the handle's anchors to the value.
  void updateParts();

  unsigned pointerInterests() const override { return kPress | kDrag; }
  bool dragsAtOnce() const override { return true; }
  void pointerDown(const PointerEvent& e) override;
  void drag(const PointerEvent& e) override;

 private:
  float clamped(float v) const;
  // The rectangle the value runs along: the handle's parent, else the fill's, else the slider's.
  SceneObject* track() const;
  void follow(Vector2 screen);
  bool horizontal() const {
    return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  }
  bool reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  }

  float value_ = 0;
  Vector2 grip_{0, 0};  // where on the handle it was pressed, from the handle's centre
};

}  // namespace bw
