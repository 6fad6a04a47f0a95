#pragma once

#include <memory>

#include "platform/ui/Image.h"

namespace bw {

class LanguageChangeEvent;
class Sprite;

// An image whose picture carries text: it shows the picture of the player's language and switches
// the moment the language changes. Pictures of one image share size and layout; only the words
// differ.
class LocalizedSprite : public Image {
 public:
  enum class Languages { English = 0, Tamil = 1, Hindi = 2 };

  std::shared_ptr<Sprite> EnglishSprite;
  // Without it the image is English-only and shows the English picture in every language.
  std::shared_ptr<Sprite> TamilSprite;
  std::shared_ptr<Sprite> HindiSprite;

  // The language a saved or current number stands for: English for any number that is not one.
  static Languages LanguageOf(int number);
  static bool IsLanguage(int number) { return number >= 0 && number <= 2; }
  // Every image shows its English picture, whatever the language: a run in the testers'
  // pseudo-language.
  static inline bool EnglishOnly = false;

  ~LocalizedSprite() override;

 protected:
  void activationChanged(bool active) override;

 private:
  void UpdateSprite(const LanguageChangeEvent& e);
  void startListening();
  void stopListening();

  bool _listening = false;
  // A picture missing for a language is reported once per image, not at every switch.
  bool _missingReported = false;
};

}  // namespace bw
