#pragma once

#include "core/GameEvent.h"
#include "platform/scene/Ref.h"

namespace bw {

class Collider;
class SceneObject;

// The boss was hit by a bubble.
class HitEvent : public GameEvent {
 public:
  enum class Type { Spawn = 0, PowerUp = 1 };

  HitEvent(Type hitType, Ref<Collider> thisCollider, Ref<SceneObject> thisBubble)
      : collider(thisCollider), bubble(thisBubble), eventType(hitType) {}

  // The bubble's collider and scene object.
  const Ref<Collider> collider;
  const Ref<SceneObject> bubble;
  const Type eventType;
};

}  // namespace bw
