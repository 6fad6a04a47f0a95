/*
 * Turns a pointer position into a value, and the value into anchors for the fill and the handle.
 * follow finds the share of the track, setNormalizedValue scales it to the range, and setValue
 * clamps it, moves the parts and notifies. value() clamps on every read, because value_ may lie
 * outside the current range.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/UiRect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiLayout.h"

namespace bw {

float Slider::clamped(float v) const {
  // std::clamp needs its ends in order, and minValue may be the larger one.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::value() const { return clamped(value_); }

void Slider::setValue(float v) {
  const float before = value();
  value_ = clamped(v);
  // Compared after clamping and rounding: with whole numbers, 3.2 set over 3 moves nothing and
  // notifies nobody.
  if (value() == before) return;
  updateParts();
  onValueChanged.invoke(ActionValue{value()});
}

void Slider::setValueWithoutNotify(float v) {
  // Kept as given: content may set the value before the range.
  value_ = v;
  updateParts();
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Also right for a range that runs down: from 10 to 0, the value 4 gives -6 / -10 = 0.6.
  return std::clamp((value() - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::setNormalizedValue(float n) { setValue(minValue + (maxValue - minValue) * std::clamp(n, 0.f, 1.f)); }

void Slider::updateParts() {
  const float n = normalizedValue();
  // Anchors count from the left or bottom, so reversed directions mirror the share: 0.3 from right
  // to left puts the handle at 0.7 and the fill from 0.7 to 1.
  const float at = reversed() ? 1 - n : n;
  if (SceneObject* f = fillRect.get(); f && f->rect()) {
    UiRect& r = *f->rect();
    if (horizontal()) {
      r.anchorMin = {reversed() ? at : 0.f, 0};
      r.anchorMax = {reversed() ? 1.f : at, 1};
    } else {
      r.anchorMin = {0, reversed() ? at : 0.f};
      r.anchorMax = {1, reversed() ? 1.f : at};
    }
  }
  if (SceneObject* h = handleRect.get(); h && h->rect()) {
    UiRect& r = *h->rect();
    if (horizontal()) {
      r.anchorMin = {at, 0};
      r.anchorMax = {at, 1};
    } else {
      r.anchorMin = {0, at};
      r.anchorMax = {1, at};
    }
  }
}

SceneObject* Slider::track() const {
  if (SceneObject* h = handleRect.get(); h && h->parent() && h->parent()->rect()) return h->parent();
  if (SceneObject* f = fillRect.get(); f && f->parent() && f->parent()->rect()) return f->parent();
  return &object();
}

void Slider::follow(Vector2 screen) {
  SceneObject* area = track();
  UiLayout::update(*area);
  Vector2 local;
  if (!UiLayout::screenToLocal(*area, screen, local)) return;
  const RectArea r = UiLayout::localRect(*area);
  float n = 0;
  if (horizontal()) {
    if (r.w <= 0) return;
    // Taking off the grip places the handle's centre, not the finger. A track from -100, 200 wide,
    // with the pointer at 60 and a grip of 10 gives 150 / 200 = 0.75.
    n = (local.x - grip_.x - r.x) / r.w;
  } else {
    if (r.h <= 0) return;
    n = (local.y - grip_.y - r.y) / r.h;
  }
  setNormalizedValue(reversed() ? 1 - n : n);
}

void Slider::pointerDown(const PointerEvent& e) {
  Selectable::pointerDown(e);
  if (!isInteractable()) return;
  // A grip left from an earlier press on the handle would shift a jump on the track.
  grip_ = {0, 0};
  if (SceneObject* h = handleRect.get(); h && h->isActiveInTree()) {
    UiLayout::update(*h);
    Vector2 local;
    const RectArea hr = UiLayout::localRect(*h);
    if (UiLayout::screenToLocal(*h, e.position, local) && hr.contains(local)) {
      // Held by the handle: it stays under the finger where it was taken.
      grip_ = {local.x - (hr.x + hr.w / 2), local.y - (hr.y + hr.h / 2)};
      // Taking the handle leaves the value as it is until the first drag.
      return;
    }
  }
  follow(e.position);
}

void Slider::drag(const PointerEvent& e) {
  if (isInteractable()) follow(e.position);
}

BW_COMPONENT(Slider) {
  d.base<Selectable>();
  d.enumValues<SliderDirection>({{"leftToRight", SliderDirection::LeftToRight},
                                 {"rightToLeft", SliderDirection::RightToLeft},
                                 {"bottomToTop", SliderDirection::BottomToTop},
                                 {"topToBottom", SliderDirection::TopToBottom}});
  d.field("minValue", &Slider::minValue);
  d.field("maxValue", &Slider::maxValue);
  d.field("wholeNumbers", &Slider::wholeNumbers);
  d.field("direction", &Slider::direction);
  // Goes through the silent setter, so a value read before its range is not clamped to the default
  // 0..1 and no listener hears it.
  d.property("value", &Slider::value, &Slider::setValueWithoutNotify);
  d.field("fillRect", &Slider::fillRect);
  d.field("handleRect", &Slider::handleRect);
  d.field("onValueChanged", &Slider::onValueChanged);
}

}  // namespace bw
