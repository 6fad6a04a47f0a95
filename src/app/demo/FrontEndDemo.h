#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class LanguageSelect;
class SceneObject;

// Demo driver for the front-end showcase scene: it picks a language on the chooser as a player
// would (unless one was saved), lets the title play its entrance, then swaps the title for the
// rolling credits.
class FrontEndDemo : public Behaviour {
 public:
  Ref<LanguageSelect> chooser;
  int language = 1;
  float chooseAfter = 1;
  Ref<SceneObject> title;
  Ref<SceneObject> credits;
  float creditsAfter = 7;

 protected:
  void onFirstFrame() override;

 private:
  void choose();
  void showCredits();
};

}  // namespace bw
