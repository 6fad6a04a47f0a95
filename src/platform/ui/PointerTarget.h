#pragma once

#include "platform/math/Vector3.h"

namespace bw {

// One pointer step as a widget hears it. Positions are screen pixels from the bottom-left.
struct PointerEvent {
  Vector2 position;
  Vector2 pressPosition;
  // Movement since the previous frame.
  Vector2 delta;
};

// What a component does with the pointer. The UI events system finds, from the topmost raycast
// target under the pointer upwards, the first object with a component that wants presses (or
// clicks), and the first with one that wants drags, and tells every such component on that object.
// Widgets are pointer targets; a behaviour may be one too, to hear the pointer on its own object.
class PointerTarget {
 public:
  enum Interest : unsigned { kPress = 1, kClick = 2, kDrag = 4 };

  virtual ~PointerTarget();

  // A mask of Interest bits.
  virtual unsigned pointerInterests() const = 0;
  // A drag that starts with the first movement, without waiting for the pointer to travel the
  // drag threshold (a slider's handle follows the finger at once).
  virtual bool dragsAtOnce() const { return false; }
  // A switched-off target hears nothing and is passed over when looking for one.
  virtual bool pointerEnabled() const { return true; }

  virtual void pointerDown(const PointerEvent&) {}
  // The press ended: released, or taken over by a drag of another object.
  virtual void pointerUp(const PointerEvent&) {}
  // Released over the object that was pressed, with no drag of another object in between.
  virtual void pointerClick(const PointerEvent&) {}
  virtual void dragBegin(const PointerEvent&) {}
  virtual void drag(const PointerEvent&) {}
  virtual void dragEnd(const PointerEvent&) {}
};

}  // namespace bw
