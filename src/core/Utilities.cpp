#include "core/Utilities.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/describe/ComponentTypes.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace bw {

Vector3 Utilities::SmoothFollow(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float frameTime) {
  if (frameTime <= 0) return current;
  // A spring with damping ratio 1 and natural frequency 2 / smoothTime, stepped exactly except for
  // exp(-x), which this polynomial matches closely for the small x of a frame.
  const float omega = 2.f / std::max(smoothTime, 1e-4f);
  const float x = omega * frameTime;
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vector3 change = current - target;
  const Vector3 temp = (velocity + change * omega) * frameTime;
  velocity = (velocity - temp * omega) * decay;
  Vector3 next = target + (change + temp) * decay;
  // The approximation may carry the point past the target; it stops there instead.
  if (Vector3::dot(target - current, next - target) > 0) {
    next = target;
    velocity = Vector3::zero();
  }
  return next;
}

Vector3 Utilities::ClampToScreen(Vector3 point, const Camera& camera) {
  Vector3 viewport = camera.worldToViewport(point);
  viewport.x = std::clamp(viewport.x, 0.f, 1.f);
  viewport.y = std::clamp(viewport.y, 0.f, 1.f);
  const Vector3 world = camera.viewportToWorld(viewport);
  return {std::clamp(world.x, -kMaxAbsX, kMaxAbsX), world.y, point.z};
}

float Utilities::GetZPosition(const SceneObject& object) {
  static constexpr std::array<std::pair<std::string_view, float>, 4> kDepths{{
      {"ScorpionSnake", -0.1f},
      {"Fly", -0.1f},
      {"Villager", -0.12f},
      {"Bubble", -0.2f},
  }};
  for (const auto& [tag, z] : kDepths)
    if (object.tag() == tag) return z;
  return 0.f;
}

BW_COMPONENT(Utilities) { d.base<Behaviour>(); }

}  // namespace bw
