/*
 * Keeps a list of active cameras for each engine and converts points between world, viewport and
 * screen. The conversions all rest on layout, which works out the drawn rectangle and half height
 * from the authored rectangle, the kept aspect and the current screen size. Nothing of that is
 * cached, so a resized screen or a changed field shows in the next call. World and screen points
 * are converted by way of the viewport.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/describe/ComponentTypes.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/render/Letterbox.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace bw {

namespace {

// The cameras that are active in one engine, in the order they became active.
struct ActiveCameras {
  // An entry may have gone null; activationChanged sweeps such entries out, and readers pass each
  // one through usable, which turns null away.
  std::vector<Ref<Camera>> cameras;
};

std::vector<Ref<Camera>>& activeCameras(Engine& engine) { return engine.service<ActiveCameras>().cameras; }

// The enabled field is tested here because switching it off does not take the camera off the list.
bool usable(Camera* c) { return c && c->enabled && !c->isDestroying() && c->object().isActiveInTree(); }

// Floor for the view size and the rectangle's sides, which end up as divisors.
constexpr float kTiny = 1e-6f;

// The screen of the engine the camera lives in; the reference size for one outside any engine.
const Screen& screenOf(const Camera& c) {
  static const Screen reference;
  const Engine* e = c.object().engine();
  return e ? e->screen() : reference;
}

}  // namespace

void Camera::activationChanged(bool active) {
  auto& list = activeCameras(*object().engine());
  std::erase_if(list, [](const Ref<Camera>& r) { return r == nullptr; });
  // The flag keeps a camera from being listed twice if it is told of the same state again.
  if (active && !registered_) {
    list.push_back(Ref<Camera>(this));
    registered_ = true;
    // A letterbox added before the camera could not reach it then.
    if (Letterbox* l = object().component<Letterbox>()) l->apply();
  } else if (!active && registered_) {
    std::erase_if(list, [this](const Ref<Camera>& r) { return r.get() == this; });
    registered_ = false;
  }
}

Camera* Camera::mainCamera() {
  Engine* engine = Engine::currentOrNull();
  return engine ? mainCamera(*engine) : nullptr;
}

Camera* Camera::mainCamera(Engine& engine) {
  for (auto& r : activeCameras(engine)) {
    Camera* c = r.get();
    // The earliest activated match wins; drawOrder plays no part.
    if (usable(c) && (c->main || c->object().hasTag("MainCamera"))) return c;
  }
  return nullptr;
}

std::vector<Camera*> Camera::drawingCameras(Engine& engine) {
  std::vector<Camera*> out;
  for (auto& r : activeCameras(engine))
    if (Camera* c = r.get(); usable(c)) out.push_back(c);
  // The stable sort keeps activation order among equals: A, B, C with orders 1, 0, 1 draw as B, A,
  // C.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->drawOrder < b->drawOrder; });
  return out;
}

Camera::Layout Camera::layout() const {
  // The half height is not touched by the aspect correction below, so bars shrink the rectangle
  // without changing how much height is seen.
  Layout l{rect_, std::max(orthographicSize, kTiny)};
  l.rect.w = std::max(l.rect.w, kTiny);
  l.rect.h = std::max(l.rect.h, kTiny);
  if (keptAspect_ > 0) {
    const Screen& screen = screenOf(*this);
    // Width over height in pixels, not in fractions: a full rectangle on 1920 by 1080 gives about
    // 1.78.
    const float shown = (l.rect.w * float(screen.width())) / (l.rect.h * float(screen.height()));
    // The view shows the same part of the world on every screen; what is left over are bars.
    if (shown > keptAspect_) {
      // Wider than wanted: bars left and right.
      const float w = l.rect.w * keptAspect_ / shown;
      // Half the spare width goes on each side. Keeping 4:3 on that screen makes w 0.75 and x
      // 0.125.
      l.rect.x += (l.rect.w - w) * 0.5f;
      l.rect.w = w;
    } else if (shown < keptAspect_) {
      // Narrower (a tall phone): bars above and below.
      const float h = l.rect.h * shown / keptAspect_;
      // Keeping 1:1 on a 1000 by 2000 screen makes h 0.5 and y 0.25.
      l.rect.y += (l.rect.h - h) * 0.5f;
      l.rect.h = h;
    }
  }
  return l;
}

ViewportRect Camera::rect() const { return layout().rect; }
float Camera::viewHalfHeight() const { return layout().halfHeight; }
float Camera::viewHalfWidth() const { return viewHalfHeight() * aspect(); }

float Camera::aspect() const {
  ViewportRect r = layout().rect;
  const Screen& screen = screenOf(*this);
  return (r.w * float(screen.width())) / (r.h * float(screen.height()));
}

Camera::PixelRect Camera::pixelRect() const {
  ViewportRect r = layout().rect;
  const Screen& screen = screenOf(*this);
  const float sw = float(screen.width()), sh = float(screen.height());
  // Fractions times screen size, left unrounded: the 4:3 case above gives x 240 and w 1440 on a
  // 1920 wide screen.
  return {r.x * sw, r.y * sh, r.w * sw, r.h * sh};
}

Vector3 Camera::worldToViewport(Vector3 world) const {
  const Layout l = layout();
  const Screen& screen = screenOf(*this);
  // Half height times the pixel aspect, worked out from the one layout already at hand instead of
  // calling viewHalfWidth, which would compute it twice more.
  const float halfWidth = l.halfHeight * (l.rect.w * float(screen.width())) / (l.rect.h * float(screen.height()));
  const Vector3 eye = transform().position();
  // Only the object's position counts, not its rotation. With half height 5 and aspect 2 the half
  // width is 10, so a point 5 to the right of the eye lands at 5 / 20 + 0.5 = 0.75.
  return {(world.x - eye.x) / (2 * halfWidth) + 0.5f, (world.y - eye.y) / (2 * l.halfHeight) + 0.5f, world.z - eye.z};
}

Vector3 Camera::viewportToWorld(Vector3 viewport) const {
  const Layout l = layout();
  const Screen& screen = screenOf(*this);
  const float halfWidth = l.halfHeight * (l.rect.w * float(screen.width())) / (l.rect.h * float(screen.height()));
  const Vector3 eye = transform().position();
  // Undoes worldToViewport step by step: 0.75 becomes 0.25 * 2 * 10 = 5 to the right of the eye.
  // The two must change together.
  return {eye.x + (viewport.x - 0.5f) * 2 * halfWidth, eye.y + (viewport.y - 0.5f) * 2 * l.halfHeight,
          eye.z + viewport.z};
}

Vector3 Camera::viewportToScreen(Vector3 viewport) const {
  const PixelRect p = pixelRect();
  // The rectangle's own offset is added, so the viewport's centre falls at 240 + 0.5 * 1440 = 960
  // in the 4:3 case. The z passes through as the distance from the camera.
  return {p.x + viewport.x * p.w, p.y + viewport.y * p.h, viewport.z};
}

Vector3 Camera::screenToViewport(Vector3 screen) const {
  const PixelRect p = pixelRect();
  return {(screen.x - p.x) / p.w, (screen.y - p.y) / p.h, screen.z};
}

Vector3 Camera::worldToScreen(Vector3 world) const { return viewportToScreen(worldToViewport(world)); }

Vector3 Camera::screenToWorld(Vector3 screen) const { return viewportToWorld(screenToViewport(screen)); }

BW_RECORD(ViewportRect) {
  d.field("x", &ViewportRect::x);
  d.field("y", &ViewportRect::y);
  d.field("w", &ViewportRect::w);
  d.field("h", &ViewportRect::h);
}

BW_COMPONENT(Camera) {
  d.field("orthographicSize", &Camera::orthographicSize).range(0.001, 100000);
  d.field("background", &Camera::background);
  d.field("clearsBackground", &Camera::clearsBackground);
  d.field("main", &Camera::main);
  d.field("drawOrder", &Camera::drawOrder);
  d.field("layerMask", &Camera::layerMask);
  d.field("enabled", &Camera::enabled);
  // Content sees the rectangle as authored; going through rect() would write the bars of the
  // current screen into it.
  d.property("rect", &Camera::authoredRect, &Camera::setRect);
}

}  // namespace bw
