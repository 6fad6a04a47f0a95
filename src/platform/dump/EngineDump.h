#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bw {

class Engine;
class ValueWriter;

// The engine's state as JSON, for the game's state dump and for checking that a replay plays as it
// was recorded:
//   the sections given (the game's own state: "GameConfig"; how the run was set up: "run"), then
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
class EngineDump {
 public:
  using Section = std::function<void(ValueWriter&)>;
  using Sections = std::vector<std::pair<std::string, Section>>;

  // The whole dump as indented JSON text.
  static std::string text(Engine& engine, const Sections& sections);

  // A hash of what a replay must reproduce exactly: the dump without what may differ between a run
  // and its replay though the game played the same. Left out are the warnings (a replay warns about
  // options that differ from the recording), the touches in pixels and the screen positions of UI
  // objects (the window's size), and digits finer than 1/10000 (a finger scaled from another
  // window's pixels lands a rounding step away).
  static std::uint64_t checksum(Engine& engine, const Sections& sections);
};

}  // namespace bw
