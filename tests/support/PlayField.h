#pragma once

#include "core/GameConfig.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "support/Harness.h"

namespace bw::test {

// A level in play, as the actor tests start it: the game state fresh and running, and a main camera
// of orthographic size 9.6 on the 1080 x 1920 screen, so the view runs x -5.4..5.4, y -9.6..9.6.
inline Camera& startPlayField(Harness& h) {
  GameConfig::RestoreStartValuesForTesting();
  GameConfig::GamePaused = false;
  SceneObject& cam = h.make("Main Camera");
  cam.transform().setPosition({0, 0, -10});
  Camera& camera = cam.addComponent<Camera>();
  camera.orthographicSize = 9.6f;
  camera.main = true;
  return camera;
}

}  // namespace bw::test
