#pragma once

#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class InterstitialUI;

// Opens a chapter's story pages as soon as its scene starts, for a scene that shows the story
// without a menu in front of it.
class InterstitialOnStart : public Behaviour {
 public:
  Ref<InterstitialUI> Interstitial;
  int Chapter = 0;
  int Level = 0;
  bool HideBack = false;


 protected:
  void onFirstFrame() override;
};

}  // namespace bw
