#pragma once

namespace bw {

class ValueWriter;

// The game's class-level state (GameConfig) as the "GameConfig" section of the state dump, which
// it joins at start-up.
class GameConfigDump {
 public:
  static void write(ValueWriter& w);
};

}  // namespace bw
