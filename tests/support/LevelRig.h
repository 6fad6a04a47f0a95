#pragma once

#include "gameplay/GameManager.h"
#include "platform/math/Vector3.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Letterbox.h"
#include "platform/scene/SceneObject.h"
#include "support/Harness.h"

namespace bw::test {

// A level's rig as the level template makes it, without its hero: the main camera (orthographic
// size 9.6 on the 1080 x 1920 screen, so the view runs x -5.4..5.4, y -9.6..9.6) with its
// letterbox, the view trigger that sees actors come into view (left out when `viewTrigger` is
// false), and the game manager, which builds the HUD and the level's furniture as it is made.
inline GameManager& makeLevelRig(Harness& h, bool viewTrigger = true) {
  SceneObject& cam = h.make("Main Camera");
  cam.transform().setPosition({0, 0, -10});
  Camera& camera = cam.addComponent<Camera>();
  camera.orthographicSize = 9.6f;
  camera.main = true;
  cam.addComponent<Letterbox>();
  if (viewTrigger) cam.addComponent<BoxCollider>(Vector3{10.8f, 19.2f, 1}).setTrigger(true);
  return cam.addComponent<GameManager>();
}

}  // namespace bw::test
