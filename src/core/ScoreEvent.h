#pragma once

#include "core/GameEvent.h"

namespace bw {

// Points were earned.
class ScoreEvent : public GameEvent {
 public:
  explicit ScoreEvent(int amount) : scoreAmount(amount) {}

  const int scoreAmount;
};

}  // namespace bw
