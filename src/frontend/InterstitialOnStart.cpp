/*
 * On the first frame it opens the linked story screen at the configured level, or only warns when
 * no screen is linked.
 */
#include "frontend/InterstitialOnStart.h"

#include <string>

#include "core/GameConfig.h"
#include "frontend/InterstitialUI.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"

namespace bw {

void InterstitialOnStart::onFirstFrame() {
  InterstitialUI* screen = Interstitial.get();
  if (!screen) {
    Log::warning("InterstitialOnStart on \"" + object().name() + "\" has no Interstitial");
    return;
  }
  // Set before opening, because the screen chooses its picture folder by the current chapter while
  // it opens.
  GameConfig::CurrentChapter = Chapter;
  screen->OpenLevelInterstitial(Level, HideBack);
}

BW_COMPONENT(InterstitialOnStart) {
  d.base<Behaviour>();
  d.field("Interstitial", &InterstitialOnStart::Interstitial);
  d.field("Chapter", &InterstitialOnStart::Chapter);
  d.field("Level", &InterstitialOnStart::Level);
  d.field("HideBack", &InterstitialOnStart::HideBack);
}

}  // namespace bw
