#pragma once

#include <string_view>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/ui/Alignment.h"

namespace bw {

// Space kept free inside a layout group's rectangle, in canvas units.
struct Padding {
  int left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const Padding&) const = default;
};

// Puts the active child rectangles side by side, left to right, each at its own size, `spacing`
// apart, inside the padded rectangle; `childAlignment` says where the row sits in it and where
// each child sits in the row's height. The children are placed again every frame, so changing the
// padding slides the whole row (the language strip of the settings screen moves this way).
class HorizontalLayout : public Component {
 public:
  Padding padding;
  float spacing = 0;
  Alignment childAlignment = Alignment::UpperLeft;
  bool enabled = true;

  // Places the children inside a rectangle of this size (canvas units).
  void arrange(Vector2 size);

};

}  // namespace bw
