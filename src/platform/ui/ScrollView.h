#pragma once

#include <string_view>

#include "platform/actions/UiActions.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/math/Vector3.h"
#include "platform/render/DrawList.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/PointerTarget.h"

namespace bw {

class SceneObject;

enum class ScrollMovement {
  Unrestricted,  // the content goes wherever it is moved
  Elastic,       // pulled past an end it stretches, and springs back when let go
  Clamped,       // it stops at its ends
};

// A view onto content larger than it: dragging moves the content rectangle inside the viewport
// (this object when none is given) along the enabled axes; let go, it glides on and slows down,
// and springs back inside its limits if it is elastic. Positions are normalized per axis: 0 is the
// left / bottom end of the content, 1 the right / top end. Listeners hear drags begin, move and end.
class ScrollView : public Component, public PointerTarget {
 public:
  ~ScrollView() override;

  Ref<SceneObject> content;
  Ref<SceneObject> viewport;
  bool horizontal = false;
  bool vertical = true;
  ScrollMovement movementType = ScrollMovement::Elastic;
  // Seconds the content takes, roughly, to spring back.
  float elasticity = 0.1f;
  bool inertia = true;
  // Share of the speed left after one second of gliding.
  float decelerationRate = 0.135f;
  bool enabled = true;
  UiActions onBeginDrag;
  UiActions onDrag;
  UiActions onEndDrag;

  // Where the content is. A view without extent (its board scaled to nothing while it grows in)
  // has no position to measure and reports the last one it had; before any, the content's start
  // (left, top).
  Vector2 normalizedPosition();
  void setNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  void setHorizontalNormalizedPosition(float x);
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void setVerticalNormalizedPosition(float y);

  // The view has a size on its scrolling axes; while it has none, setting a position does nothing.
  bool hasExtent();

  bool isDragging() const { return dragging_; }
  // Canvas units per second, in the content's parent's frame.
  Vector2 velocity() const { return velocity_; }
  void stopMovement() { velocity_ = {0, 0}; }

  // Glides and springs back by unscaled frame time; the UI drawing calls it each frame.
  void advance(float dt);

  unsigned pointerInterests() const override { return kDrag; }
  bool pointerEnabled() const override { return enabled; }
  void dragBegin(const PointerEvent& e) override;
  void drag(const PointerEvent& e) override;
  void dragEnd(const PointerEvent& e) override;

 protected:
  void activationChanged(bool active) override;

 private:
  struct Box {
    Vector2 min, max;
    Vector2 size() const { return {max.x - min.x, max.y - min.y}; }
  };
  friend class DrawList<ScrollView>;
  DrawSlot drawSlot_;

  SceneObject* view() const;
  // Both in the frame of the content's parent, where the content's position is measured.
  bool bounds(Box& viewBox, Box& contentBox);
  // How far the content, moved by `delta`, lies past its limits (what would bring it back).
  Vector2 offsetFor(Vector2 delta);
  Vector2 contentPosition() const;
  void moveContent(Vector2 position);
  bool cursor(Vector2 screen, Vector2& local) const;
  void setAxis(int axis, float value);

  bool dragging_ = false;
  Vector2 velocity_{0, 0};
  Vector2 pointerStart_{0, 0};
  Vector2 contentStart_{0, 0};
  Vector2 previous_{0, 0};
  bool hasPrevious_ = false;
  Vector2 lastPosition_{0, 1};
};

}  // namespace bw
