#pragma once

#include <string_view>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace bw {

class Engine;

// A rectangle of the screen as fractions of its width and height, from the bottom-left.
struct ViewportRect {
  float x = 0, y = 0, w = 1, h = 1;
  bool operator==(const ViewportRect&) const = default;
};

// An orthographic camera looking along +z from its object's position. Viewport points run from
// (0, 0) at the bottom-left of the camera's rectangle to (1, 1) at its top-right; screen points
// are pixels from the bottom-left of the screen. Points outside the view convert to values outside
// 0..1 (or outside the screen) as they are: nothing is clamped here.
class Camera : public Component {
 public:
  // Half the height of the view in world units.
  float orthographicSize = 5.f;
  // The camera's rectangle is filled with this colour before it draws.
  Color background{0.1f, 0.1f, 0.15f, 1.f};
  bool clearsBackground = true;
  // Marks the main camera, as the tag "MainCamera" does.
  bool main = false;
  // Cameras draw in increasing order; a camera drawn later draws over the earlier ones.
  int drawOrder = 0;
  // Which layers of scene objects this camera draws: bit n for layer n; -1 draws them all.
  int layerMask = -1;
  bool enabled = true;

  // The rectangle as set, before any aspect correction.
  ViewportRect authoredRect() const { return rect_; }
  void setRect(ViewportRect r) { rect_ = r; }
  // The rectangle the camera draws into for the current screen size: with a kept aspect ratio,
  // narrowed on a screen wider than it and lowered on a narrower one, centred either way.
  ViewportRect rect() const;
  // Half the view height shown, in world units (orthographicSize).
  float viewHalfHeight() const;
  float viewHalfWidth() const;
  // Width over height of the camera's rectangle in pixels.
  float aspect() const;
  // Rectangle in screen pixels (bottom-left origin).
  struct PixelRect {
    float x, y, w, h;
  };
  PixelRect pixelRect() const;

  // Keeps the view's width to height at `aspect` (0: follow the screen). Set by Letterbox.
  void keepAspect(float aspect) { keptAspect_ = aspect > 0 ? aspect : 0; }
  float keptAspect() const { return keptAspect_; }

  Vector3 worldToViewport(Vector3 world) const;
  // z of the viewport point is the distance in front of the camera.
  Vector3 viewportToWorld(Vector3 viewport) const;
  Vector3 worldToScreen(Vector3 world) const;
  Vector3 screenToWorld(Vector3 screen) const;
  Vector3 screenToViewport(Vector3 screen) const;
  Vector3 viewportToScreen(Vector3 viewport) const;

  // The first active, enabled camera tagged "MainCamera" or marked main, in the current engine or
  // in `engine`; null when there is none.
  static Camera* mainCamera();
  static Camera* mainCamera(Engine& engine);
  // Active, enabled cameras of `engine` in drawing order.
  static std::vector<Camera*> drawingCameras(Engine& engine);

 protected:
  void activationChanged(bool active) override;

 private:
  struct Layout {
    ViewportRect rect;
    float halfHeight;
  };
  Layout layout() const;

  ViewportRect rect_;
  float keptAspect_ = 0;
  bool registered_ = false;
};

}  // namespace bw
