#pragma once

#include "platform/math/Vector3.h"

namespace bw {

// Placement of a UI object inside its parent rectangle, in canvas units (a 1080 x 1920 reference
// canvas). The anchors are fractions of the parent's rectangle; the pivot is a fraction of this one.
struct UiRect {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  // Offset of the pivot from the anchors' reference point.
  Vector2 anchoredPosition{0, 0};
  // Size beyond the anchors' span (equals the size when both anchors meet).
  Vector2 sizeDelta{100, 100};
};

}  // namespace bw
