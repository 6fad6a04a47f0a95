#pragma once

#include <string_view>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/scene/Component.h"

namespace bw {

class Engine;

enum class CanvasMode {
  // Drawn over the world in screen pixels; the canvas fills the screen.
  Overlay,
  // Placed in the world by its object's transform (one canvas unit is one unit of the object's
  // scale) and drawn through the main camera among the sprites, at its object's depth like one of
  // them: a level's ground lies under the actors, a health bar in front of its actor.
  World,
};

enum class CanvasScaling {
  // The whole reference canvas fits on the screen; the canvas grows in the other direction (taller
  // on a tall phone, wider on a tablet). Nothing authored for the reference size is cut off.
  Expand,
  MatchWidth,
  MatchHeight,
};

// The root of a tree of UI objects. A screen overlay canvas maps the 1080 x 1920 reference
// resolution onto the game area (the letterboxed view, or the whole window when nothing is
// letterboxed) by one scale factor and puts its own object at the centre of that area, so that
// its descendants' world positions are screen pixels and nothing of it lies over the bars. Overlays draw over the world
// in increasing sorting order, then scene order; the topmost takes the pointer first. A Canvas
// below another canvas's object adds nothing: the outer canvas draws it.
class Canvas : public Component {
 public:
  ~Canvas() override;

  int sortingOrder = 0;
  CanvasMode mode = CanvasMode::Overlay;
  CanvasScaling scaling = CanvasScaling::Expand;
  Vector2 referenceResolution{1080, 1920};
  bool enabled = true;

  // The game area an overlay canvas is laid out in, in screen pixels from the bottom-left.
  Camera::PixelRect area() const;
  // Canvas units to screen pixels, for an overlay canvas.
  float scaleFactor() const;
  // Size of the canvas's own rectangle in canvas units.
  Vector2 size() const;
  // Screen pixels per canvas unit where the canvas is drawn (text is rendered at this size).
  float pixelsPerUnit() const;
  // No Canvas above this one.
  bool isRoot() const;

  // Canvas space (pixels for an overlay, world units for a world canvas) to screen pixels and back;
  // false when there is no main camera to see a world canvas through.
  bool toScreen(Vector3 canvasPoint, Vector2& screen) const;
  bool fromScreen(Vector2 screen, Vector3& canvasPoint) const;

  // Puts the canvas's own object where its mode says: for an overlay, the game area's centre at the
  // scale factor, its rectangle the size of the area in canvas units.
  void placeRoot();

  // Active, enabled root canvases of the engine in drawing order (bottom first).
  static std::vector<Canvas*> drawingOrder(Engine& engine);

 protected:
  void activationChanged(bool active) override;

 private:
  friend class DrawList<Canvas>;
  DrawSlot drawSlot_;
};

}  // namespace bw
