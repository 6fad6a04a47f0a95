/*
 * Waits kShowSeconds in a routine started on the first frame, then asks the engine for the menu
 * scene.
 */
#include "core/Splash.h"

#include "platform/describe/ComponentTypes.h"
#include "platform/loop/Engine.h"

namespace bw {

void Splash::onFirstFrame() { startRoutine(LoadMenu()); }

Routine Splash::LoadMenu() {
  co_await wait(kShowSeconds);
  engine().scenes().load(kMenuScene);
}

BW_COMPONENT(Splash) { d.base<Behaviour>(); }

}  // namespace bw
