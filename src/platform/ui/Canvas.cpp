/*
 * Works out how canvas units map to screen pixels, places overlay canvases on the game area and
 * decides the order in which root canvases draw. For overlays, size(), pixelsPerUnit() and
 * placeRoot() all build on scaleFactor(); a world canvas takes its size from its rectangle and its
 * pixel density from the main camera. Activation enters a canvas in the engine's DrawList, and
 * drawingOrder() filters and sorts that list afresh on each call, so a changed mode, sortingOrder
 * or enabled counts from the next call.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/describe/ComponentTypes.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Letterbox.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiDrawing.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLayout.h"

namespace bw {

Camera::PixelRect Canvas::area() const { return Letterbox::gameArea(object().engine()); }

float Canvas::scaleFactor() const {
  const Camera::PixelRect a = area();
  const float w = a.w, h = a.h;
  // A reference side of zero or less falls back to the Screen constant, each axis on its own, so
  // the divisions below stay finite.
  const float rw = referenceResolution.x > 0 ? referenceResolution.x : float(Screen::kReferenceWidth);
  const float rh = referenceResolution.y > 0 ? referenceResolution.y : float(Screen::kReferenceHeight);
  float s = 1;
  switch (scaling) {
    case CanvasScaling::Expand:
      // With a 1080 x 1920 reference, a 1536 x 2048 area gives min(1.42, 1.07) = 1.07, and size()
      // becomes 1440 x 1920: wider, with nothing cut off.
      s = std::min(w / rw, h / rh);
      break;
    case CanvasScaling::MatchWidth:
      s = w / rw;
      break;
    case CanvasScaling::MatchHeight:
      s = h / rh;
      break;
  }
  // An empty area would give 0, by which size() and placeRoot() divide.
  return s > 1e-6f ? s : 1e-6f;
}

Vector2 Canvas::size() const {
  if (mode == CanvasMode::World) {
    const UiRect* r = object().rect();
    return r ? r->sizeDelta : Vector2{0, 0};
  }
  const Camera::PixelRect a = area();
  const float s = scaleFactor();
  return {a.w / s, a.h / s};
}

float Canvas::pixelsPerUnit() const {
  if (mode == CanvasMode::Overlay) return scaleFactor();
  const Camera* cam = Camera::mainCamera();
  if (!cam) return 1;
  const Camera::PixelRect pr = cam->pixelRect();
  // The view spans twice its half height: 1920 pixels over a half height of 5 is 192 pixels per
  // world unit, and an object scale of 0.01 makes that 1.92 per canvas unit.
  const float perWorldUnit = pr.h / (2 * cam->viewHalfHeight());
  return std::max(1e-3f, perWorldUnit * std::fabs(transform().worldScale().x));
}

bool Canvas::isRoot() const {
  for (const SceneObject* p = object().parent(); p; p = p->parent())
    if (p->component<Canvas>()) return false;
  return true;
}

bool Canvas::toScreen(Vector3 p, Vector2& screen) const {
  if (mode == CanvasMode::Overlay) {
    screen = {p.x, p.y};
    return true;
  }
  const Camera* cam = Camera::mainCamera();
  if (!cam) return false;
  const Vector3 s = cam->worldToScreen(p);
  screen = {s.x, s.y};
  return true;
}

bool Canvas::fromScreen(Vector2 screen, Vector3& p) const {
  if (mode == CanvasMode::Overlay) {
    p = {screen.x, screen.y, 0};
    return true;
  }
  const Camera* cam = Camera::mainCamera();
  if (!cam) return false;
  p = cam->screenToWorld({screen.x, screen.y, 0});
  return true;
}

void Canvas::placeRoot() {
  UiRect& r = object().makeRect();
  // A world canvas keeps the transform and size it was given.
  if (mode == CanvasMode::World) return;
  const float s = scaleFactor();
  const Camera::PixelRect a = area();
  const float w = a.w, h = a.h;
  const float cx = a.x + w * 0.5f, cy = a.y + h * 0.5f;
  r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
  r.anchoredPosition = {0, 0};
  r.sizeDelta = {w / s, h / s};
  Transform& t = transform();
  const SceneObject* parent = object().parent();
  if (!parent) {
    t.setLocalPosition({cx, cy, t.localPosition().z});
    t.setLocalRotation(Quaternion::identity());
    t.setLocalScale({s, s, 1});
    return;
  }
  t.setPosition({cx, cy, t.position().z});
  t.setRotation(Quaternion::identity());
  const Vector3 ps = parent->transform().worldScale();
  // Dividing by the parent's scale cancels it: a factor of 1.5 under a parent scaled by 3 needs a
  // local scale of 0.5. A parent scale near zero can't be cancelled, so the value stays undivided.
  auto over = [](float value, float by) { return std::fabs(by) > 1e-6f ? value / by : value; };
  t.setLocalScale({over(s, ps.x), over(s, ps.y), over(1, ps.z)});
}

Canvas::~Canvas() { DrawList<Canvas>::leaveItsList(*this); }

std::vector<Canvas*> Canvas::drawingOrder(Engine& engine) {
  std::vector<Canvas*> out;
  const auto& all = DrawList<Canvas>::of(engine);
  for (std::size_t i = 0; i < all.size(); ++i) {
    Canvas* c = all[i];
    // List membership follows activation, not the enabled field, so that is tested here.
    if (c->enabled && c->object().engine() == &engine && !c->isDestroying() && c->isRoot()) out.push_back(c);
  }
  if (out.size() < 2) return out;
  struct Placed {
    Canvas* canvas;
    std::vector<std::uint32_t> path;
  };
  std::vector<Placed> placed;
  placed.reserve(out.size());
  // Scene paths are built once per canvas, not in every comparison of the sort.
  for (Canvas* c : out) placed.push_back({c, UiLayout::scenePlace(engine, *c)});
  // Canvases of the same mode and sorting order draw in scene order.
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    // Mode outranks sortingOrder: a world canvas of order 50 still comes before an overlay of
    // order -1.
    const int ma = a.canvas->mode == CanvasMode::Overlay ? 1 : 0, mb = b.canvas->mode == CanvasMode::Overlay ? 1 : 0;
    if (ma != mb) return ma < mb;
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
    // Paths compare element by element, and a prefix comes first: {0, 2}, then {0, 2, 1}, then
    // {1}.
    return a.path < b.path;
  });
  for (std::size_t i = 0; i < placed.size(); ++i) out[i] = placed[i].canvas;
  return out;
}

void Canvas::activationChanged(bool active) {
  if (!active) {
    DrawList<Canvas>::of(*object().engine()).leave(*this);
    return;
  }
  DrawList<Canvas>::of(*object().engine()).join(*this);
  if (Engine* e = object().engine()) {
    UiDrawing::of(*e);
    UiEvents::of(*e);
  }
}

BW_COMPONENT(Canvas) {
  d.enumValues<CanvasMode>({{"overlay", CanvasMode::Overlay}, {"world", CanvasMode::World}});
  d.enumValues<CanvasScaling>({{"expand", CanvasScaling::Expand},
                               {"matchWidth", CanvasScaling::MatchWidth},
                               {"matchHeight", CanvasScaling::MatchHeight}});
  d.field("sortingOrder", &Canvas::sortingOrder);
  d.field("mode", &Canvas::mode);
  d.field("scaling", &Canvas::scaling);
  d.field("referenceResolution", &Canvas::referenceResolution).range(1, 100000);
  d.field("enabled", &Canvas::enabled);
}

}  // namespace bw
