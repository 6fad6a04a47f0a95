#include "actors/ArchetypeFollow.h"

#include "core/GameConfig.h"
#include "core/Utilities.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace bw {

namespace {

// Viewport y of the top edge, below which the chase runs.
constexpr float kTopEdge = 1.f;

}  // namespace

void ArchetypeFollow::onFrame() {
  if (GameConfig::GamePaused || GameConfig::GameOver) return;
  // Once the chase is over the follower is a plain moving actor again: it turns along its path,
  // issues moves held back by a pause, and is thrown away off screen.
  if (!_chase) {
    ArchetypeMove::onFrame();
    return;
  }
  Camera* camera = ViewCamera();
  if (!camera || !(camera->worldToViewport(transform().position()).y < kTopEdge)) return;

  const float dt = engine().time().frameTime();
  FollowDuration -= dt;
  if (FollowDuration < 0) {
    AnimateOnlyInCamera = false;
    _chase = false;
    Animate();
    ArchetypeMove::onFrame();
    return;
  }
  SceneObject* hero = _player.get();
  if (!hero) return;
  _playerPos = hero->transform().position();
  _thisPos = transform().position();
  const float distance = Vector3::distance(_playerPos, _thisPos);
  transform().setPosition(
      Utilities::SmoothFollow(_thisPos, _playerPos, _velocity, distance * (FollowDistance / 10), dt));
}

BW_COMPONENT(ArchetypeFollow) {
  d.base<ArchetypeMove>();
  d.field("FollowDistance", &ArchetypeFollow::FollowDistance).range(0, 1000);
  d.field("FollowDuration", &ArchetypeFollow::FollowDuration).range(-3600, 3600);
}

}  // namespace bw
