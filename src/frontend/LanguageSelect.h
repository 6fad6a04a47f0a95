#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class CanvasGroup;

// The first-launch language chooser. It stays on screen, with the main menu hidden and inert
// behind it, until the player has picked a language; from then on the saved choice lets the menu
// open at once. The chooser's three controls call ChooseLanguage with 0, 1 and 2.
class LanguageSelect : public Behaviour {
 public:
  // The main menu panel's canvas group; its object carries the title animation.
  Ref<CanvasGroup> mainMenu;

  void ChooseLanguage(int language);

  // Whether the saved preferences hold a language the game speaks. A value of another type or out
  // of range (a hand-edited or old file) counts as no choice: the player is asked again.
  static bool HasSavedLanguage();

 protected:
  void onFirstFrame() override;

 private:
  void openMainMenu();
};

}  // namespace bw
