#include "core/LoadGame.h"

#include "platform/describe/ComponentTypes.h"
#include "platform/loop/Engine.h"

namespace bw {

void LoadGame::onFirstFrame() {
  Scenes& scenes = engine().scenes();
  // A switch somebody else already asked for (a tool opening another scene straight after this
  // one) goes ahead; the boot scene only chooses where to go when nobody else has.
  if (scenes.switchPending()) return;
  scenes.load(kSplashScene);
}

BW_COMPONENT(LoadGame) { d.base<Behaviour>(); }

}  // namespace bw
