#include "frontend/LocalizedSprite.h"

#include <string>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LanguageChangeEvent.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"

namespace bw {

LocalizedSprite::Languages LocalizedSprite::LanguageOf(int number) {
  return IsLanguage(number) ? Languages(number) : Languages::English;
}

LocalizedSprite::~LocalizedSprite() { stopListening(); }

// The image takes its language when it first shows and listens from then until it is destroyed,
// also while hidden, so a panel opened later already shows the current language.
void LocalizedSprite::activationChanged(bool active) {
  Image::activationChanged(active);
  if (active && !_listening) {
    type = ImageType::Filled;
    fillMethod = FillMethod::Horizontal;
    preserveAspect = true;
    UpdateSprite(LanguageChangeEvent{});
    startListening();
  } else if (!active && isDestroying()) {
    stopListening();
  }
}

void LocalizedSprite::UpdateSprite(const LanguageChangeEvent& /*e*/) {
  if (!TamilSprite || EnglishOnly) {
    sprite = EnglishSprite;
    return;
  }
  const Languages language = LanguageOf(GameConfig::CurrentLanguage);
  std::shared_ptr<Sprite> chosen = EnglishSprite;
  if (language == Languages::Tamil) chosen = TamilSprite;
  if (language == Languages::Hindi) chosen = HindiSprite;
  if (!chosen) {
    // A blank where a title or button label belongs helps nobody: the English words do.
    if (!_missingReported)
      Log::warning("LocalizedSprite on \"" + object().name() + "\" has no picture for language " +
                   std::to_string(GameConfig::CurrentLanguage) + "; showing the English one");
    _missingReported = true;
    chosen = EnglishSprite;
  }
  sprite = chosen;
}

void LocalizedSprite::startListening() {
  Events::instance().AddListener<&LocalizedSprite::UpdateSprite>(this);
  _listening = true;
}

void LocalizedSprite::stopListening() {
  if (!_listening) return;
  _listening = false;
  Events::instance().RemoveListener<&LocalizedSprite::UpdateSprite>(this);
}

BW_COMPONENT(LocalizedSprite) {
  d.base<Image>();
  d.field("EnglishSprite", &LocalizedSprite::EnglishSprite);
  d.field("TamilSprite", &LocalizedSprite::TamilSprite);
  d.field("HindiSprite", &LocalizedSprite::HindiSprite);
}

}  // namespace bw
