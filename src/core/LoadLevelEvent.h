#pragma once

#include <string>
#include <utility>

#include "core/GameEvent.h"

namespace bw {

// Load the level scene of the current chapter and level. Senders pass an empty name; the loader
// works the scene out from the game state.
class LoadLevelEvent : public GameEvent {
 public:
  explicit LoadLevelEvent(std::string levelName) : level(std::move(levelName)) {}

  const std::string level;
};

}  // namespace bw
