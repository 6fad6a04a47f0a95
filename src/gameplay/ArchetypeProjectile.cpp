/*
 * Launches a fired bubble and destroys it once it is above the view. Initialize hands the velocity
 * to the body, which does the moving from then on, so the per-frame code only compares the
 * position with the camera's viewport.
 */
#include "gameplay/ArchetypeProjectile.h"

#include "core/Utilities.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/physics/Body.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace bw {

void ArchetypeProjectile::Initialize(Vector3 scale, Vector3 velocity) {
  SceneObject& self = object();
  Vector3 p = self.transform().position();
  // The hero spawns bubbles at z 0; the depth GetZPosition returns replaces that, while x and y
  // stay.
  p.z = Utilities::GetZPosition(self);
  self.transform().setPosition(p);
  self.transform().setLocalScale(scale);

  if (Body* body = self.component<Body>()) {
    body->setVelocity(velocity);
  } else {
    Log::warning("Bubble \"" + self.name() + "\" has no Body, so it cannot fly");
  }

  SphereCollider* collider = self.component<SphereCollider>();
  if (!collider) collider = &self.addComponent<SphereCollider>();
  collider->setTrigger(true);

  // The grow runs up to the scale the bubble already has, so the scale must be set before this.
  Tween::scaleFrom(self, {.from = Vector3::zero(), .time = kGrowTime, .ease = Ease::EaseOutElastic});
}

void ArchetypeProjectile::onFirstFrame() { _mainCamera = Camera::mainCamera(); }

void ArchetypeProjectile::onFrame() {
  Camera* camera = _mainCamera.get();
  if (!camera) return;
  // Only the top edge counts: every bubble flies upward, so even one that drifts out at a side
  // passes the top sooner or later.
  if (camera->worldToViewport(transform().position()).y > 1.f) engine().destroy(&object());
}

BW_COMPONENT(ArchetypeProjectile) { d.base<Behaviour>(); }

}  // namespace bw
