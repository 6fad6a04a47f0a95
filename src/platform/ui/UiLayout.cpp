#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/UiRect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalLayout.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiParts.h"

namespace bw {

namespace {

// The local position the layout last wrote for each UI object, so that a move made since by a
// tween or by game code can be told from the layout's own. Keyed by the object's handle slot; the
// generation tells a reused slot from the object that had it. Slots are handed out densely, so a
// plain table indexed by them does, and the layout looks every UI object up twice a frame.
struct Written {
  std::uint32_t generation = 0;
  bool set = false;
  Vector2 position;
};

std::vector<Written>& writtenPositions() {
  static std::vector<Written> table;
  return table;
}

std::uint64_t treeLayouts = 0;

float lerp(float a, float b, float t) { return a + (b - a) * t; }

bool isRootCanvas(const SceneObject& o) {
  const Canvas* c = o.component<Canvas>();
  return c && c->isRoot();
}

// What arranges other rectangles (layout groups, slider parts) runs before the rectangles under it
// are placed; widgets that show their state through other graphics refresh them on the way.
void prepare(SceneObject& o, Vector2 size, bool interactable) {
  for (const auto& c : o.components()) {
    Component* comp = c.get();
    const unsigned kinds =
        UiParts::of(*comp) & (UiParts::kHorizontalLayout | UiParts::kSlider | UiParts::kToggle | UiParts::kSelectable);
    if (kinds == 0 || comp->isDestroying()) continue;
    if (auto* h = UiParts::as<HorizontalLayout>(*comp, kinds, UiParts::kHorizontalLayout)) {
      if (h->enabled) h->arrange(size);
    }
    if (auto* s = UiParts::as<Slider>(*comp, kinds, UiParts::kSlider)) s->updateParts();
    if (auto* t = UiParts::as<Toggle>(*comp, kinds, UiParts::kToggle)) t->updateGraphic();
    if (auto* s = UiParts::as<Selectable>(*comp, kinds, UiParts::kSelectable)) s->updateTint(interactable);
  }
}

}  // namespace

Canvas* UiLayout::canvasOf(const SceneObject& object) {
  Canvas* found = nullptr;
  for (const SceneObject* o = &object; o; o = o->parent())
    if (Canvas* c = o->component<Canvas>()) found = c;
  return found;
}

Vector2 UiLayout::sizeIn(const UiRect& r, Vector2 parentSize) {
  return {parentSize.x * (r.anchorMax.x - r.anchorMin.x) + r.sizeDelta.x,
          parentSize.y * (r.anchorMax.y - r.anchorMin.y) + r.sizeDelta.y};
}

RectArea UiLayout::rectOf(const UiRect& r, Vector2 size) {
  return {-r.pivot.x * size.x, -r.pivot.y * size.y, size.x, size.y};
}

Vector2 UiLayout::size(const SceneObject& object) {
  const UiRect* r = object.rect();
  if (!r) return {0, 0};
  if (const Canvas* c = object.component<Canvas>(); c && c->isRoot()) return c->size();
  const SceneObject* p = object.parent();
  return sizeIn(*r, p && p->rect() ? size(*p) : Vector2{0, 0});
}

RectArea UiLayout::localRect(const SceneObject& object) {
  const UiRect* r = object.rect();
  if (!r) return {};
  return rectOf(*r, size(object));
}

void UiLayout::place(SceneObject& o, Vector2 parentSize, Vector2 parentPivot, bool parentHasRect) {
  UiRect* r = o.rect();
  if (!r) return;
  // The anchors' reference point for the pivot, in the parent's frame (origin at its pivot).
  Vector2 ref{0, 0};
  if (parentHasRect) {
    ref.x = parentSize.x * (lerp(r->anchorMin.x, r->anchorMax.x, r->pivot.x) - parentPivot.x);
    ref.y = parentSize.y * (lerp(r->anchorMin.y, r->anchorMax.y, r->pivot.y) - parentPivot.y);
  }
  Transform& t = o.transform();
  const Vector3 local = t.localPosition();
  auto& table = writtenPositions();
  const std::uint32_t slot = o.handleSlot();
  if (slot >= table.size()) table.resize(std::size_t(slot) + 1);
  Written& written = table[slot];
  const bool known = written.set && written.generation == o.handleGeneration();
  if (known) {
    if (local.x != written.position.x || local.y != written.position.y)
      r->anchoredPosition = {local.x - ref.x, local.y - ref.y};
  } else if ((local.x != 0 || local.y != 0) && r->anchoredPosition == Vector2{0, 0}) {
    // Placed through its transform only (content that gave a position but no rect position).
    r->anchoredPosition = {local.x - ref.x, local.y - ref.y};
  }
  const Vector2 wanted{ref.x + r->anchoredPosition.x, ref.y + r->anchoredPosition.y};
  t.setLocalPosition({wanted.x, wanted.y, local.z});
  written = {o.handleGeneration(), true, wanted};
}

void UiLayout::update(SceneObject& object) {
  std::vector<SceneObject*> chain;
  for (SceneObject* o = &object; o; o = o->parent()) {
    chain.push_back(o);
    if (isRootCanvas(*o)) break;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    SceneObject& o = **it;
    if (isRootCanvas(o)) {
      o.component<Canvas>()->placeRoot();
      continue;
    }
    const SceneObject* p = o.parent();
    const bool parentHasRect = p && p->rect();
    place(o, parentHasRect ? size(*p) : Vector2{0, 0}, parentHasRect ? p->rect()->pivot : Vector2{0, 0}, parentHasRect);
  }
}

void UiLayout::walk(SceneObject& o, Vector2 size, bool interactable) {
  prepare(o, size, interactable);
  for (const auto& c : o.components()) {
    auto* g = UiParts::as<CanvasGroup>(*c, UiParts::of(*c), UiParts::kCanvasGroup);
    if (g && !c->isDestroying() && !g->interactable) interactable = false;
  }
  const UiRect* r = o.rect();
  const Vector2 parentSize = r ? size : Vector2{0, 0};
  for (std::size_t i = 0; i < o.childCount(); ++i) {
    SceneObject* child = o.child(i);
    if (!child || child->isDestroying()) continue;
    place(*child, parentSize, r ? r->pivot : Vector2{0, 0}, r != nullptr);
    walk(*child, child->rect() ? sizeIn(*child->rect(), parentSize) : Vector2{0, 0}, interactable);
  }
}

std::uint64_t UiLayout::treesLaidOut() { return treeLayouts; }

void UiLayout::updateTree(Canvas& canvas) {
  ++treeLayouts;
  canvas.placeRoot();
  walk(canvas.object(), canvas.size(), true);
}

std::array<Vector3, 4> UiLayout::worldCorners(SceneObject& object) {
  update(object);
  const RectArea r = localRect(object);
  const Transform& t = object.transform();
  return {t.localToWorld({r.x, r.y, 0}), t.localToWorld({r.x, r.yMax(), 0}), t.localToWorld({r.xMax(), r.yMax(), 0}),
          t.localToWorld({r.xMax(), r.y, 0})};
}

bool UiLayout::toLocal(const SceneObject& object, Vector3 canvasPoint, Vector2& local) {
  const Transform& t = object.transform();
  const Vector3 s = t.worldScale();
  if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return false;
  canvasPoint.z = t.position().z;
  const Vector3 p = t.worldToLocal(canvasPoint);
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  local = {p.x, p.y};
  return true;
}

bool UiLayout::screenToLocal(const SceneObject& object, Vector2 screen, Vector2& local) {
  const Canvas* c = canvasOf(object);
  Vector3 p{screen.x, screen.y, 0};
  if (c && !c->fromScreen(screen, p)) return false;
  return toLocal(object, p, local);
}

std::vector<std::uint32_t> UiLayout::scenePlace(Engine& engine, const Component& c) {
  std::vector<std::uint32_t> path;
  const SceneObject* o = &c.object();
  const auto& parts = o->components();
  std::uint32_t own = 0;
  while (own < parts.size() && parts[own].get() != &c) ++own;
  path.push_back(own);
  auto placeIn = [](const std::vector<std::unique_ptr<SceneObject>>& list, const SceneObject* wanted) {
    std::uint32_t i = 0;
    while (i < list.size() && list[i].get() != wanted) ++i;
    return i;
  };
  for (; o->parent(); o = o->parent()) path.push_back(placeIn(o->parent()->children(), o));
  const std::uint32_t kept = placeIn(engine.keptObjects(), o);
  path.push_back(kept < engine.keptObjects().size()
                     ? kept
                     : std::uint32_t(engine.keptObjects().size()) + placeIn(engine.scene().roots(), o));
  std::reverse(path.begin(), path.end());
  return path;
}

void UiLayout::setAnchoredPosition(SceneObject& object, Vector2 position) {
  UiRect* r = object.rect();
  if (!r) return;
  // Settle any move made through the transform first; then the new anchored position is applied.
  update(object);
  r->anchoredPosition = position;
  update(object);
}

}  // namespace bw
