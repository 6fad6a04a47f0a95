#pragma once

#include "platform/scene/Component.h"

namespace bw {

// Which UI kinds a component is, found once per component type: the layout, the raycast and the
// drawing walk every UI object every frame, and asking each component in turn whether it is a
// graphic, a mask, a group... cost most of their time.
class UiParts {
 public:
  enum Kind : unsigned {
    kCanvasGroup = 1u << 0,
    kMask = 1u << 1,
    kGraphic = 1u << 2,
    kHorizontalLayout = 1u << 3,
    kSelectable = 1u << 4,
    kSlider = 1u << 5,
    kToggle = 1u << 6,
  };

  static unsigned of(const Component& component);

  // The component as the kind it was found to be.
  template <class T>
  static T* as(Component& component, unsigned kinds, Kind kind) {
    return (kinds & kind) ? static_cast<T*>(&component) : nullptr;
  }
};

}  // namespace bw
