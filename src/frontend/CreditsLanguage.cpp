/*
 * Swaps the credits text by activating one of up to three content objects and pointing the scroll
 * view at it. Enabling the component shows the current language first and then listens for
 * changes. Disabling or destroying it stops the listening, so a change made while it is disabled
 * is picked up at the next enabling.
 */
#include "frontend/CreditsLanguage.h"

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LanguageChangeEvent.h"
#include "frontend/LocalizedSprite.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/ScrollView.h"

namespace bw {

CreditsLanguage::~CreditsLanguage() { stopListening(); }

SceneObject* CreditsLanguage::contentFor(int language) const {
  SceneObject* chosen = English.get();
  switch (LocalizedSprite::LanguageOf(language)) {
    case LocalizedSprite::Languages::Tamil:
      // A language whose content is not set keeps the English one chosen above.
      if (Tamil.get()) chosen = Tamil.get();
      break;
    case LocalizedSprite::Languages::Hindi:
      if (Hindi.get()) chosen = Hindi.get();
      break;
    case LocalizedSprite::Languages::English:
      break;
  }
  return chosen;
}

void CreditsLanguage::onEnable() {
  show();
  if (!_listening) {
    Events::instance().AddListener<&CreditsLanguage::UpdateLanguage>(this);
    _listening = true;
  }
}

void CreditsLanguage::onDisable() { stopListening(); }

void CreditsLanguage::stopListening() {
  // Both onDisable and the destructor come through here; the flag makes the second call do
  // nothing.
  if (!_listening) return;
  _listening = false;
  Events::instance().RemoveListener<&CreditsLanguage::UpdateLanguage>(this);
}

void CreditsLanguage::UpdateLanguage(const LanguageChangeEvent& /*e*/) { show(); }

void CreditsLanguage::show() {
  ScrollView* scroll = object().component<ScrollView>();
  SceneObject* wanted = contentFor(GameConfig::CurrentLanguage);
  if (!scroll || !wanted) {
    Log::warning("CreditsLanguage on \"" + object().name() + "\" needs a scroll view and an English content");
    return;
  }
  // Must be read before the content is assigned below, or it would always be false and the text
  // would never return to its top.
  const bool changed = scroll->content.get() != wanted;
  // Objects are compared, not slots, so one object set for two languages stays active.
  for (const Ref<SceneObject>* c : {&English, &Tamil, &Hindi})
    if (SceneObject* content = c->get()) content->setActive(content == wanted);
  scroll->content = wanted;
  if (changed) scroll->setNormalizedPosition({0, 1});
}

BW_COMPONENT(CreditsLanguage) {
  d.base<Behaviour>();
  d.field("English", &CreditsLanguage::English);
  d.field("Tamil", &CreditsLanguage::Tamil);
  d.field("Hindi", &CreditsLanguage::Hindi);
}

}  // namespace bw
