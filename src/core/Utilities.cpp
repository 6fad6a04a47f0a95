#include "core/Utilities.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/content/ComponentTypes.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace bw {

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
