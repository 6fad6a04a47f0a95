/*
 * Places an object's active child rectangles in one row. A first pass measures the children and a
 * second writes their anchors, size and position.
 */
#include "platform/ui/HorizontalLayout.h"

#include <vector>

#include "platform/describe/ComponentTypes.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/UiRect.h"
#include "platform/ui/UiLayout.h"

namespace bw {

void HorizontalLayout::arrange(Vector2 size) {
  struct Item {
    UiRect* rect;
    Vector2 size;
  };
  std::vector<Item> items;
  for (const auto& c : object().children()) {
    if (!c->isActive() || c->isDestroying() || !c->rect()) continue;
    // All sizes are taken before the second pass overwrites the anchors and sizeDelta.
    items.push_back({c->rect(), UiLayout::sizeIn(*c->rect(), size)});
  }
  if (items.empty()) return;
  float total = spacing * float(items.size() - 1);
  for (const Item& it : items) total += it.size.x;
  const float innerH = size.y - float(padding.top + padding.bottom);
  // The free width is shared out by the alignment: 100 wide, no padding, a row of 60 and a share
  // of 0.5 start at 20. A row too wide makes it negative.
  float x = float(padding.left) + (size.x - float(padding.left + padding.right) - total) * horizontalShare(childAlignment);
  for (const Item& it : items) {
    UiRect& r = *it.rect;
    const float y = float(padding.top) + (innerH - it.size.y) * verticalShare(childAlignment);
    // Anchored at the top-left corner, the child keeps the size it had.
    r.anchorMin = r.anchorMax = {0, 1};
    r.sizeDelta = it.size;
    // y runs down from the top, hence the minus: a 20 by 10 child at 0, 0 with a centred pivot
    // gets (10, -5).
    r.anchoredPosition = {x + r.pivot.x * it.size.x, -(y + (1 - r.pivot.y) * it.size.y)};
    x += it.size.x + spacing;
  }
}

BW_RECORD(Padding) {
  d.field("left", &Padding::left);
  d.field("right", &Padding::right);
  d.field("top", &Padding::top);
  d.field("bottom", &Padding::bottom);
}

BW_COMPONENT(HorizontalLayout) {
  d.field("padding", &HorizontalLayout::padding);
  d.field("spacing", &HorizontalLayout::spacing).range(-10000, 10000);
  d.field("childAlignment", &HorizontalLayout::childAlignment);
  d.field("enabled", &HorizontalLayout::enabled);
}

}  // namespace bw
