/*
 * Has GameConfig fill its class-level settings when this component is created.
 */
#include "core/AppManager.h"

#include "core/GameConfig.h"
#include "platform/describe/ComponentTypes.h"

namespace bw {

void AppManager::onCreate() { GameConfig::InitializePrefs(); }

BW_COMPONENT(AppManager) { d.base<Behaviour>(); }

}  // namespace bw
