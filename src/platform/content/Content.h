#pragma once

#include <cstdint>

// Scene and template files.
//
// A scene file (scenes/<Name>.json) lists the scene's root objects:
//   {"objects": [ <object>, ... ]}
// A template file (templates/<Path>.json) is one object, the root of the tree it makes; without a
// "name" the root is named after the last part of the template's path.
//
// An object:
//   {
//     "name": "Hero",                 default "Object"
//     "tag": "Player",                default "" (no tag)
//     "layer": "background",          a name of PhysicsLayers.json, or a number 0..31; default 0
//     "active": false,                default true
//     "transform": {"position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z]},
//                                     rotation in euler degrees; each part may be left out
//     "rect": {"anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//              "position": [x, y], "size": [w, h]},
//                                     makes a UI object; position and size are the anchored
//                                     position and the size beyond the anchors, in canvas units
//     "components": [ {"type": "ArchetypeMove", "MoveSpeed": 2, ...}, ... ],
//     "children": [ <object>, ... ]
//   }
// An object may instead be a copy of a template, with changes:
//   {"template": "Villagers/Farmer", "name": "Farmer 2", "transform": {"position": [1, 4, 0]},
//    "components": [{"type": "VillagerObject", "HitPoints": 3}], "children": [ ... ]}
// The copy's root takes the name, tag, layer, active flag and transform parts given; a component
// entry whose type the root already has (one not yet changed by an earlier entry) sets fields on
// that component, any other entry adds a component; children are added after the template's own.
// Deeper changes need a template of their own.
//
// Component fields are the names the type describes (ComponentTypes.h), applied in the order the
// file gives them. Values that point elsewhere:
//   {"ref": "Canvas/HP BG/HP"}   an object of the same file, by path from the file's root object
//                                (in a scene, the first name is a root object's); for a field of
//                                a component type, that component on the object. "" or "." is a
//                                template's root. {"ref": null} is no object.
//   {"template": "Bubble"}       an object template
//   {"sprite": "Hero/idle"}      a picture; a picture list also takes {"sprites": "Villagers/1"}
//   {"clip": "Audio/SFX/pop-1"}  a sound
//   {"material": "SpriteDefaultMaterial"}, {"font": "NotoSans-Regular"}
// UI wiring is a list of calls, run in order:
//   "onClick": [{"target": "MenuUI", "component": "MenuUI", "op": "CloseMainMenu", "arg": "Settings"}]
// The target is a path as for references, so every wire is checked when the file is read.
//
// Errors never stop a file: a malformed file, an unknown key, component type or field, a value of
// the wrong kind, a reference that does not resolve, a missing picture, clip or template, or a
// refused resource path is reported as one warning, "file: json-path: what was expected" (for
// example `scenes/Menu.json: /objects/0/components/2/MoveSpeed: expected a number, got "fast"`), and
// only that object, component or value is left out. Each file is parsed once and kept; a problem
// is reported the first time the file is built, not again on later copies.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentFile.h"
#include "platform/content/ContentParse.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/scene/Scenes.h"

namespace bw {

class Engine;
class Resources;

// The content folders of the game.
class Content {
 public:
  // A scene or template file is at most this large: the game's largest is some 60 KB, and reading
  // one takes some forty times its size in memory.
  static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

  // Makes the folders the resource roots (searched in order) and lets the engine find its scenes
  // there: the scene "<Name>" is scenes/<Name>.json; the scene order comes from
  // scenes/index.json ({"scenes": ["Boot", "PeloricScene", ...]}) of the first folder that has one.
  // An asynchronous load reads the file in its first step, parses about 256 KB of it a step
  // (ContentParse) and then loads a few of the pictures, clips and templates it names in each
  // further step, so its progress is real and no frame parses the whole file.
  static void install(Engine& engine, std::vector<std::filesystem::path> roots);

  // Parses text as a content file; `name` is what messages call it ("scenes/Menu.json").
  // `rootName` names a template's root when the file does not.
  static std::shared_ptr<const ContentFile> parse(std::string name, std::string_view text,
                                                  std::string rootName = "Object");
  // Reads and parses a file once; later calls give the same file. Null, with a warning, when the
  // file cannot be read.
  // The file is kept by `resources` (read once per engine), and what it names is looked up there.
  static std::shared_ptr<const ContentFile> read(Resources& resources, const std::filesystem::path& file,
                                                 std::string name, std::string rootName = "Object");
  // The scene source for scenes/<name>.json in the content folders; null when there is no such file.
  static std::shared_ptr<SceneSource> sceneSource(Resources& resources, const std::string& name);
  // The scene names of scenes/index.json, in order.
  static std::vector<std::string> sceneOrder(Resources& resources);

  // The physics layers by name, from PhysicsLayers.json in the content folders:
  //   {"layers": ["default", "hero", "bubbles", ...]}
  // a layer's number is its place in the list. Content files may write a layer as a name of that
  // list or as a number. Null with `problem` set for a name the list does not have.
  static std::optional<int> layerNumber(Resources& resources, std::string_view name, std::string& problem);
  // The name of a layer; empty for a layer the list does not name.
  static std::string layerName(Resources& resources, int number);
  // At most this many names, and this many characters to a name.
  static constexpr std::size_t kMaxLayerNames = 16;
  static constexpr std::size_t kMaxLayerNameLength = 40;

  // Keeps a parsed file in `resources` under its path (unless one is kept there already: then that).
  static std::shared_ptr<const ContentFile> keepFile(Resources& resources, const std::filesystem::path& file,
                                                     std::shared_ptr<const ContentFile> parsed);

 private:
  static const std::vector<std::string>& layerNames(Resources& resources);
};

}  // namespace bw
