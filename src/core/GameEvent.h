#pragma once

namespace bw {

// Base of every record carried by the event bus. Records are plain values: a sender makes one,
// raises it and drops it.
class GameEvent {
 public:
  GameEvent() = default;
  // Virtual only so that the bus can tell a record's exact kind when it is handed over as a base.
  virtual ~GameEvent() = default;
  GameEvent(const GameEvent&) = default;
  GameEvent& operator=(const GameEvent&) = default;
  GameEvent(GameEvent&&) = default;
  GameEvent& operator=(GameEvent&&) = default;
};

}  // namespace bw
