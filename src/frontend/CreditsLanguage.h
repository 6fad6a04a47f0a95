#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class LanguageChangeEvent;
class SceneObject;

// The credits in the player's language. The scroll view on the same object holds one content per
// language; the one of the current language is shown and is what the view scrolls, the others stay
// hidden. A language chosen while the credits are shown switches them at once; a text switched to
// starts at its top, while a roll reopened in the same language carries on where it was.
class CreditsLanguage : public Behaviour {
 public:
  Ref<SceneObject> English;
  Ref<SceneObject> Tamil;
  Ref<SceneObject> Hindi;

  ~CreditsLanguage() override;

  // The content of the current language (English for a language without one).
  SceneObject* contentFor(int language) const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  void UpdateLanguage(const LanguageChangeEvent& e);
  void show();
  void stopListening();

  bool _listening = false;
};

}  // namespace bw
