#pragma once

#include <string_view>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"

namespace bw {

class Camera;
class SceneObject;

// Keeps things on the screen and in their depth layers. Everything here is class-level.
class Utilities : public Behaviour {
 public:
  // Widest the hero may stray from the middle, in world units, however wide the screen is.
  static constexpr float kMaxAbsX = 6.9f;

  // `point` moved inside the camera's view, then held within ±kMaxAbsX; its z is kept.
  static Vector3 ClampToScreen(Vector3 point, const Camera& camera);
  // Depth of an object by its tag (nearer the camera is smaller): -0.1 for "ScorpionSnake" and
  // "Fly", -0.12 for "Villager", -0.2 for "Bubble", 0 for anything else.
  static float GetZPosition(const SceneObject& object);
  // One frame of a critically damped spring from `current` toward `target`: it arrives in about
  // `smoothTime` seconds without overshooting. `velocity` carries the spring's speed from frame
  // to frame. The hero follows the finger with it, the wizard its next place, a snake the hero.
  static Vector3 SmoothFollow(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float frameTime);

};

}  // namespace bw
