#pragma once

#include "core/GameEvent.h"

namespace bw {

// The display language changed; listeners read the new one from GameConfig::CurrentLanguage.
class LanguageChangeEvent : public GameEvent {
 public:
  LanguageChangeEvent() = default;
};

}  // namespace bw
