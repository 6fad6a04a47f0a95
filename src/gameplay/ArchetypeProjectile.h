#pragma once

#include <string_view>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class Camera;

// A bubble the hero fired: once set up it flies straight on its body's velocity, pops into view
// with a short elastic grow and takes itself away once it has passed the top of the screen. It
// never reacts to what it touches; the actors it hits remove it themselves.
class ArchetypeProjectile : public Behaviour {
 public:
  // Seconds of the grow from nothing to full size.
  static constexpr float kGrowTime = 0.3f;

  // Sets depth, size and velocity, makes the collider a trigger (adding one if the template has
  // none) and starts the grow. Called by the hero right after placing the bubble.
  void Initialize(Vector3 scale, Vector3 velocity);


 protected:
  void onFirstFrame() override;
  void onFrame() override;

 private:
  Ref<Camera> _mainCamera;
};

}  // namespace bw
