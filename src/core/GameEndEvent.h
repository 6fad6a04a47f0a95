#pragma once

#include <string>
#include <utility>

#include "core/GameEvent.h"

namespace bw {

// The level is over: won when the boss fell, lost when the hero died.
class GameEndEvent : public GameEvent {
 public:
  GameEndEvent(bool won, std::string killer) : wonGame(won), killerName(std::move(killer)) {}

  const bool wonGame;
  // Scene-object name of the actor that killed the hero; empty on a win.
  const std::string killerName;
};

}  // namespace bw
