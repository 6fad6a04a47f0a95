#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bw {

class Engine;
class ValueWriter;

// The game state as JSON, for --dump-state and for tests that look at a whole run: the sections the
// game registers (its own state: "GameConfig") and the engine's state (EngineDump lists it). The
// engine layer knows nothing of the game, so the game adds its own parts as sections.
class StateDump {
 public:
  using Section = std::function<void(ValueWriter&)>;

  // Adds (or replaces) a top-level section written by `write`.
  static void addSection(std::string name, Section write);
  static void removeSection(const std::string& name);

  // The whole dump as indented JSON text. `extra` sections are written besides the registered ones
  // (the app's own: how the run was set up).
  static std::string text(Engine& engine, const std::vector<std::pair<std::string, Section>>& extra = {});
  // What a replay checks every so many frames: the registered sections and the engine's state,
  // without what may differ between a run and its replay (EngineDump::checksum).
  static std::uint64_t checksum(Engine& engine);
};

}  // namespace bw
