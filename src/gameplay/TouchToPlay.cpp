/*
 * Clears the pause and slow-motion flags on each frame with a finger down, until the game is over.
 */
#include "gameplay/TouchToPlay.h"

#include "core/GameConfig.h"
#include "platform/content/ComponentTypes.h"
#include "platform/input/Input.h"

namespace bw {

void TouchToPlay::onFrame() {
  if (Input::touchCount() > 0 && !GameConfig::GameOver) {
    GameConfig::GamePaused = false;
    GameConfig::SlowMo = false;
  }
}

BW_COMPONENT(TouchToPlay) { d.base<Behaviour>(); }

}  // namespace bw
