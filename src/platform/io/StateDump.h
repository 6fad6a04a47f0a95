#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bw {

class Engine;
class ValueWriter;

// The game state as JSON, for --dump-state and for tests that look at a whole run:
//   the registered sections (the game's own state: "GameConfig"), then
//   "timeScale", "time"       the clocks
//   "analytics"               the events sent: [{"event": name, "values": {...}}]
//   "sounds"                  names of the clips played, in order
//   "warnings"                the log's warnings and errors: [{"level": "warning", "message": ...}]
//   "input"                   the last frame's touches and how many frames had one
//   "scene"                   the current scene's name
//   "objects"                 every scene object (kept ones first), as a tree: name, tag, layer,
//                             active (its own flag), isActiveInTree, position (world), kept,
//                             components (their fields written through the component
//                             descriptions) and children
// The engine layer knows nothing of the game, so the game adds its own parts as sections.
class StateDump {
 public:
  using Section = std::function<void(ValueWriter&)>;

  // Adds (or replaces) a top-level section written by `write`.
  static void addSection(std::string name, Section write);
  static void removeSection(const std::string& name);

  // The whole dump as indented JSON text. `extra` sections are written besides the registered ones
  // (the app's own: how the run was set up).
  static std::string text(Engine& engine, const std::vector<std::pair<std::string, Section>>& extra = {});
};

}  // namespace bw
