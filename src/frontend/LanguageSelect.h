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

  // Whether the player has chosen a language on an earlier launch: the key exists, whatever it holds.
  static bool HasSavedLanguage();
  // Whether the saved value is a language number the game speaks.
  static bool SavedLanguageIsValid();

 protected:
  void onFirstFrame() override;

 private:
  void openMainMenu();
};

}  // namespace bw
