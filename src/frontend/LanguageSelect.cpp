#include "frontend/LanguageSelect.h"

#include <string>
#include <variant>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LanguageChangeEvent.h"
#include "frontend/LocalizedSprite.h"
#include "frontend/MainMenu.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/io/Prefs.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"

namespace bw {

bool LanguageSelect::HasSavedLanguage() {
  const Prefs* prefs = Prefs::active();
  return prefs != nullptr && prefs->hasKey(GameConfig::kLanguageKey);
}

bool LanguageSelect::SavedLanguageIsValid() {
  const Prefs* prefs = Prefs::active();
  if (prefs == nullptr) return false;
  const auto& entries = prefs->entries();
  const auto found = entries.find(GameConfig::kLanguageKey);
  if (found == entries.end()) return false;
  const int* number = std::get_if<int>(&found->second);
  return number && LocalizedSprite::IsLanguage(*number);
}

void LanguageSelect::onFirstFrame() {
  if (HasSavedLanguage()) {
    // The player chose once; a value we cannot read (a hand-edited or old file) is not a reason to
    // ask again, and English is what the game speaks until they change it in the settings.
    if (!SavedLanguageIsValid()) {
      Log::warning(std::string("The saved \"") + GameConfig::kLanguageKey +
                   "\" is not a language number 0, 1 or 2; the menu speaks English");
      GameConfig::CurrentLanguage = 0;
      Events::instance().Raise(LanguageChangeEvent{});
    }
    openMainMenu();
    return;
  }
  // Until the player chooses, whatever a broken saved value put here must not pick the pictures.
  if (!LocalizedSprite::IsLanguage(GameConfig::CurrentLanguage)) GameConfig::CurrentLanguage = 0;
}

void LanguageSelect::ChooseLanguage(int language) {
  if (!LocalizedSprite::IsLanguage(language)) {
    Log::warning("LanguageSelect on \"" + object().name() + "\" was asked for language " + std::to_string(language) +
                 ", which the game does not speak");
    return;
  }
  GameConfig::CurrentLanguage = language;
  // Set directly rather than through the settings update, which only overwrites keys that exist:
  // this is where the key comes into being.
  if (Prefs* prefs = Prefs::active()) prefs->setInt(GameConfig::kLanguageKey, language);
  Log::info("Language chosen: " + std::to_string(language));
  Events::instance().Raise(LanguageChangeEvent{});
  openMainMenu();
}

void LanguageSelect::openMainMenu() {
  object().setActive(false);
  CanvasGroup* group = mainMenu.get();
  if (group == nullptr) {
    Log::warning("LanguageSelect on \"" + object().name() + "\" has no mainMenu canvas group");
    return;
  }
  group->alpha = 1;
  group->interactable = true;
  if (MainMenu* title = group->object().component<MainMenu>())
    title->Animate();
  else
    Log::warning("The main menu \"" + group->object().name() + "\" has no MainMenu title animation");
}

BW_COMPONENT(LanguageSelect) {
  d.base<Behaviour>();
  d.field("mainMenu", &LanguageSelect::mainMenu);
  d.op("ChooseLanguage", &LanguageSelect::ChooseLanguage);
}

}  // namespace bw
