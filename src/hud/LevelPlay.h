#pragma once

#include "platform/scene/Routine.h"
#include "platform/scene/Behaviour.h"

namespace bw {

// The level's play as the HUD's controls drive it: the pause menu in and out, and leaving slow
// motion. The level's game manager on the main camera's object (GameManager) is the one.
class LevelPlay : public Behaviour {
 public:
  // Hides the slow-motion overlay and lets game time run again.
  virtual void HideSlowMo() = 0;
  // Opens the pause menu.
  virtual void Pause() = 0;
  // Closes the pause menu; the controls run it on their own behaviour.
  virtual Routine UnPause() = 0;
  virtual bool pauseOpen() const = 0;
};

}  // namespace bw
