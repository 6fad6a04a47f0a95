/*
 * Turns the first touch into pointer calls on canvas widgets. Each step compares whether a finger
 * is down with what the last step stored, and runs press, move or release accordingly. Press casts
 * a ray through the canvases and keeps the objects found for pressing and dragging; move and
 * release work from those two and do not search for new drag targets. Handlers are reached through
 * one delivery helper that survives objects and components vanishing under it. Layout has to be
 * current before a ray is cast, because hits are tested against the placed rectangles.
 */
#include "platform/ui/UiEvents.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "platform/describe/ComponentTypes.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/scene/UiRect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/UiDrawing.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiParts.h"

namespace bw {

namespace {

// Depth-first in drawing order, overwriting the hit each time, so whatever is left at the end lies
// on top. The size is the object's own, worked out by the caller, since a rectangle's size depends
// on its parent's. The blocked flag is passed by value: it reaches descendants but not siblings.
void raycastWalk(SceneObject& o, Vector2 size, Vector3 point, bool blocked, UiHit& hit) {
  if (!o.isActive() || o.isDestroying()) return;
  const Mask* mask = nullptr;
  bool anyTarget = false;
  for (const auto& c : o.components()) {
    Component* comp = c.get();
    const unsigned kinds = UiParts::of(*comp);
    if (kinds == 0 || comp->isDestroying()) continue;
    if (auto* g = UiParts::as<CanvasGroup>(*comp, kinds, UiParts::kCanvasGroup)) {
      // Leaves the whole subtree out, the object's own graphics included. This holds wherever the
      // group sits among the components, because graphics are only tested after this loop.
      if (!g->blocksRaycasts) return;
      if (!g->interactable) blocked = true;
    } else if (auto* m = UiParts::as<Mask>(*comp, kinds, UiParts::kMask)) {
      if (m->enabled) mask = m;
    } else if (auto* gr = UiParts::as<Graphic>(*comp, kinds, UiParts::kGraphic)) {
      if (gr->enabled && gr->raycastTarget) anyTarget = true;
    }
  }
  const UiRect* r = o.rect();
  if (r) {
    const RectArea rect = UiLayout::rectOf(*r, size);
    Vector2 local;
    const bool inFrame = UiLayout::toLocal(o, point, local);
    if (anyTarget && inFrame) {
      for (const auto& c : o.components()) {
        auto* g = UiParts::as<Graphic>(*c, UiParts::of(*c), UiParts::kGraphic);
        if (g && !c->isDestroying() && g->enabled && g->raycastTarget && g->hits(local, rect)) {
          // Later in hierarchy order is drawn over, so the last hit found is the topmost.
          hit.object = &o;
          hit.blocked = blocked;
          break;
        }
      }
    }
    // A point outside the mask cannot reach the children, as they are cut off there. The object's
    // own graphics were tested above and are not held to the mask. An object without a rectangle
    // ignores its mask.
    if (mask && !(inFrame && rect.contains(local))) return;
  }
  for (std::size_t i = 0; i < o.childCount(); ++i) {
    SceneObject* child = o.child(i);
    if (!child) continue;
    // Children of an object without a rectangle are sized against zero, so only their size delta
    // counts, just as the layout does it.
    const Vector2 childSize =
        child->rect() ? UiLayout::sizeIn(*child->rect(), r ? size : Vector2{0, 0}) : Vector2{0, 0};
    raycastWalk(*child, childSize, point, blocked, hit);
  }
}

template <class Fn>
void deliver(SceneObject* o, unsigned interest, Fn&& fn) {
  // Calls fn on every enabled pointer target of the object that wants one of the interest bits.
  // Null, dying or inactive objects get nothing, so callers can pass an empty reference straight
  // in.
  if (!o || o->isDestroying() || !o->isActiveInTree()) return;
  // The handlers may add or remove components on the way.
  std::vector<Ref<Component>> components;
  for (const auto& c : o->components()) components.emplace_back(c.get());
  for (const Ref<Component>& ref : components) {
    Component* c = ref.get();
    // A component that an earlier handler removed shows up here as an empty reference and is
    // passed over.
    if (!c || c->isDestroying()) continue;
    // Checked before each handler: once one of them hides the object, the remaining components
    // hear nothing.
    if (!o->isActiveInTree()) return;
    auto* t = dynamic_cast<PointerTarget*>(c);
    if (!t || (t->pointerInterests() & interest) == 0 || !t->pointerEnabled()) continue;
    // One failing handler is logged and the next still runs; the touch state in the caller also
    // gets finished properly.
    try {
      fn(*t);
    } catch (const std::exception& e) {
      Log::error("UI pointer handler of \"" + ComponentTypes::pathOf(*o) + "\" failed: " + e.what());
    }
  }
}

bool dragsAtOnce(SceneObject* o) {
  if (!o) return false;
  for (const auto& c : o->components()) {
    auto* t = dynamic_cast<PointerTarget*>(c.get());
    if (t && (t->pointerInterests() & PointerTarget::kDrag) && t->pointerEnabled() && t->dragsAtOnce()) return true;
  }
  return false;
}

}  // namespace

UiEvents& UiEvents::of(Engine& engine) {
  if (UiEvents* e = engine.system<UiEvents>()) return *e;
  auto owned = std::make_unique<UiEvents>();
  UiEvents& e = *owned;
  engine.addSystem(std::move(owned));
  return e;
}

// The smaller of the two screen ratios sets the scale. At half the reference size the threshold is
// 5 pixels; at a tenth it would be 1, which the lower limit raises to 2.
float UiEvents::dragThreshold(const Screen& screen) {
  const float scale = std::min(float(screen.width()) / float(Screen::kReferenceWidth),
                               float(screen.height()) / float(Screen::kReferenceHeight));
  return std::max(2.f, 10.f * scale);
}

UiHit UiEvents::raycast(Engine& engine, Vector2 screen) {
  std::vector<Canvas*> canvases = Canvas::drawingOrder(engine);
  // Walks the drawing order backwards, topmost canvas first. A canvas without a hit lets the
  // pointer through to the next, but a blocked hit ends the search, so nothing beneath a disabled
  // group is reached.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* c = *it;
    // An overlay takes the pointer only inside its game area, where it is drawn: a panel parked
    // beside the view lies under the bars, out of reach.
    if (c->mode == CanvasMode::Overlay) {
      const Camera::PixelRect a = c->area();
      if (screen.x < a.x || screen.x > a.x + a.w || screen.y < a.y || screen.y > a.y + a.h) continue;
    }
    Vector3 p;
    if (!c->fromScreen(screen, p)) continue;
    UiHit hit;
    raycastWalk(c->object(), c->size(), p, false, hit);
    if (hit.object) {
      hit.canvas = c;
      return hit;
    }
  }
  return {};
}

SceneObject* UiEvents::targetFor(SceneObject* from, unsigned interest) {
  // The canvas's own object is still asked before the walk stops. Without a canvas the walk goes
  // on to the root.
  const Canvas* canvas = from ? UiLayout::canvasOf(*from) : nullptr;
  for (SceneObject* o = from; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      auto* t = dynamic_cast<PointerTarget*>(c.get());
      if (t && !c->isDestroying() && (t->pointerInterests() & interest) && t->pointerEnabled()) return o;
    }
    if (canvas && o == &canvas->object()) break;
  }
  return nullptr;
}

void UiEvents::physicsStep(Engine& engine, float) {
  const bool touching = Input::touchCount() > 0;
  // Only a touch that starts or ends looks for what lies under it; a held touch hands its moves to
  // what it pressed or drags, and those place themselves. So while the drawing lays the canvases out
  // every frame, this frame's layout here is needed only then.
  const UiDrawing* drawing = engine.system<UiDrawing>();
  const bool drawnLastFrame = drawing && drawing->laidOutFrame() == engine.time().frameCount() - 1;
  // The layout also runs on held touches and idle steps when the last frame was not drawn, since
  // the rectangles may then be out of date.
  if (touching != down_ || !drawnLastFrame)
    for (Canvas* c : Canvas::drawingOrder(engine)) UiLayout::updateTree(*c);
  const Vector2 at = Input::touchPosition();
  if (touching && !down_) {
    press(engine, at);
  } else if (touching) {
    move(engine, at);
  } else if (down_) {
    release(engine, at);
  }
}

void UiEvents::press(Engine& engine, Vector2 at) {
  // All state is set before the ray is cast, so a press that hits nothing still counts as down.
  // Its moves and release then find empty references and do nothing.
  down_ = true;
  dragging_ = false;
  clickable_ = true;
  pressAt_ = last_ = at;
  press_ = nullptr;
  drag_ = nullptr;
  const UiHit hit = raycast(engine, at);
  if (!hit.object || hit.blocked) return;
  press_ = targetFor(hit.object, PointerTarget::kPress | PointerTarget::kClick);
  drag_ = targetFor(hit.object, PointerTarget::kDrag);
  const PointerEvent e{at, at, {0, 0}};
  // The drag target is stored before this call, so a handler that asks for the dragged object gets
  // the new one.
  deliver(press_.get(), PointerTarget::kPress, [&](PointerTarget& t) { t.pointerDown(e); });
}

void UiEvents::move(Engine& engine, Vector2 to) {
  const Vector2 delta{to.x - last_.x, to.y - last_.y};
  last_ = to;
  if (delta == Vector2{0, 0}) return;
  const PointerEvent e{to, pressAt_, delta};
  SceneObject* dragged = drag_.get();
  if (dragged && !dragging_) {
    const Vector2 travel{to.x - pressAt_.x, to.y - pressAt_.y};
    if (dragsAtOnce(dragged) || travel.length() >= dragThreshold(engine.screen())) {
      dragging_ = true;
      // The pressed object gets its pointerUp now and is then forgotten, so release neither
      // repeats it nor clicks. If the same object takes both press and drag, the press stays and a
      // click remains possible.
      if (press_.get() != dragged) {
        deliver(press_.get(), PointerTarget::kPress, [&](PointerTarget& t) { t.pointerUp(e); });
        press_ = nullptr;
        clickable_ = false;
      }
      deliver(dragged, PointerTarget::kDrag, [&](PointerTarget& t) { t.dragBegin(e); });
    }
  }
  // The move that starts a drag sends dragBegin and then drag with the same event, so no travel is
  // lost. The reference is read again because dragBegin may have destroyed the object.
  if (dragging_) deliver(drag_.get(), PointerTarget::kDrag, [&](PointerTarget& t) { t.drag(e); });
}

void UiEvents::release(Engine& engine, Vector2 at) {
  const PointerEvent e{at, pressAt_, {at.x - last_.x, at.y - last_.y}};
  SceneObject* pressed = press_.get();
  deliver(pressed, PointerTarget::kPress, [&](PointerTarget& t) { t.pointerUp(e); });
  if (clickable_ && pressed) {
    // A new ray at the release point decides the click: the finger may have left the object, or
    // pointerUp may have changed what lies there.
    const UiHit hit = raycast(engine, at);
    SceneObject* over = hit.object && !hit.blocked ? targetFor(hit.object, PointerTarget::kClick) : nullptr;
    if (over == pressed) deliver(pressed, PointerTarget::kClick, [&](PointerTarget& t) { t.pointerClick(e); });
  }
  if (dragging_) deliver(drag_.get(), PointerTarget::kDrag, [&](PointerTarget& t) { t.dragEnd(e); });
  // Cleared only after the last handler, so during pointerUp, pointerClick and dragEnd the queries
  // still describe the touch that is ending.
  down_ = false;
  dragging_ = false;
  clickable_ = false;
  press_ = nullptr;
  drag_ = nullptr;
}

}  // namespace bw
