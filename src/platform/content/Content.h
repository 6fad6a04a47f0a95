#pragma once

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
//     "tag": "Player",                default "Untagged"
//     "layer": 8,                     0..31, default 0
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

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ComponentTypes.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Scenes.h"

namespace bw {

class Engine;

// A value of a parsed content file. Strings and the parts of arrays and objects live in their
// document and are reached through it.
struct ContentNode {
  enum class Kind : std::uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };
  Kind kind = Kind::Null;
  std::uint32_t size = 0;  // a string's length, an array's elements, an object's members
  union {
    bool boolean;
    long long integer;
    unsigned long long unsignedInteger;
    double number;
    std::uint32_t offset = 0;  // of a string's text, or of a container's first part
  };
};

// An element of an array (without a key) or a member of an object.
struct ContentMember {
  std::uint32_t keyOffset = 0;
  std::uint32_t keyLength = 0;
  ContentNode value;
};

// The JSON of one content file, parsed into two flat blocks (text and parts), so a file of
// thousands of objects takes a handful of allocations and is quick to walk. Members keep the
// order of the file, repeated names included.
class ContentDocument {
 public:
  // False, with what and where in `error`, for text that is not JSON.
  bool parse(std::string_view text, std::string& error);

  const ContentNode& root() const { return root_; }
  std::string_view string(const ContentNode& n) const { return {chars_.data() + n.offset, n.size}; }
  std::string_view key(const ContentMember& m) const { return {chars_.data() + m.keyOffset, m.keyLength}; }
  // The parts of an array or object; empty for other values.
  const ContentMember* parts(const ContentNode& n) const;
  // The last member of that name, or null.
  const ContentNode* find(const ContentNode& object, std::string_view key) const;

 private:
  friend struct ContentSax;
  friend class ContentParse;
  std::vector<char> chars_;
  std::vector<ContentMember> parts_;
  ContentNode root_;
};

// One reading of a content file: where its messages go, and the references that wait until all of
// its objects exist.
class ContentContext {
 public:
  // `reported` keeps the messages already given for the file, so that each is given once.
  explicit ContentContext(std::string fileName, std::set<std::string>* reported = nullptr);
  ContentContext(const ContentContext&) = delete;
  ContentContext& operator=(const ContentContext&) = delete;

  const std::string& fileName() const { return fileName_; }
  // Logs "file: place: message" as a warning, unless the file said so before.
  void warn(const std::string& place, std::string_view message);
  // Problems found in this reading, repeated ones included.
  int problems() const { return problems_; }

  void defer(std::string path, void* dest, ValueReader::Resolve resolve, std::string place);
  // Resolves the waiting references: in a scene a path starts with a root object's name; in a
  // template it starts below `roots[0]`.
  void resolve(const std::vector<SceneObject*>& roots, bool isTemplate);

 private:
  struct Deferred {
    std::string path;
    void* dest;
    ValueReader::Resolve resolve;
    std::string place;
  };
  std::string fileName_;
  std::set<std::string>* reported_;
  std::set<std::string> ownReported_;
  std::vector<Deferred> deferred_;
  int problems_ = 0;
};

// A parsed scene or template file. Building makes a fresh tree each time, so references inside it
// point at that copy's own objects.
class ContentFile {
 public:
  struct Reference {
    enum class Kind { Template, Sprite, Sprites, Clip, Material, Font };
    Kind kind;
    std::string path;
    bool operator<(const Reference& o) const { return kind != o.kind ? kind < o.kind : path < o.path; }
  };

  ContentFile();
  ~ContentFile();

  const std::string& name() const;
  // False for a file that is not JSON (reported when it was parsed); it builds nothing.
  bool valid() const;
  std::vector<std::unique_ptr<SceneObject>> buildScene() const;
  std::unique_ptr<SceneObject> buildTemplate() const;
  // Every resource the file names, for loading them before the file is built.
  const std::vector<Reference>& references() const;

 private:
  friend class Content;
  friend class ContentParse;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A content file parsed a slice at a time, so that an asynchronous scene load spreads the work over
// frames. The text is walked once for the outline of the root object: each member on its own, and
// each element of a list among them (a scene's "objects") on its own, every piece parsed where it
// stands in the file. The file it makes equals the one Content::parse makes of the same text: the
// same values, references and warnings. Text that is not JSON is parsed again in one piece when a
// slice finds the fault, so its message names the same place as an immediate load's.
class ContentParse {
 public:
  ContentParse(std::string name, std::string text, std::string rootName = "Object");
  ~ContentParse();
  ContentParse(const ContentParse&) = delete;
  ContentParse& operator=(const ContentParse&) = delete;

  // Parses pieces until about `budget` bytes are read (at least one piece); true once done.
  bool step(std::size_t budget);
  bool done() const { return static_cast<bool>(file_); }
  // The share of the text parsed, 0..1.
  float parsed() const;
  // The pictures, clips and templates found so far, each once.
  std::size_t referencesFound() const { return references_.size(); }
  // The parsed file; null until done.
  const std::shared_ptr<const ContentFile>& file() const { return file_; }

 private:
  // Where the outline of the text has got to.
  enum class At { Start, Key, Colon, Value, Element, AfterElement, AfterMember, End };
  bool advance();
  bool piece(std::size_t end, ContentMember& out);
  void finish();
  void fallBack();

  std::string name_;
  std::string text_;
  std::string rootName_;
  ContentDocument doc_;
  std::size_t pos_ = 0;
  At at_ = At::Start;
  std::vector<ContentMember> members_;   // of the root object so far
  std::vector<ContentMember> elements_;  // of the list being read
  ContentMember key_;                    // the member being read
  std::vector<ContentFile::Reference> references_;
  std::set<ContentFile::Reference> seen_;
  std::shared_ptr<const ContentFile> file_;
};

// The content folders of the game.
class Content {
 public:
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
  static std::shared_ptr<const ContentFile> read(const std::filesystem::path& file, std::string name,
                                                 std::string rootName = "Object");
  // The scene source for scenes/<name>.json in the content folders; null when there is no such file.
  static std::shared_ptr<SceneSource> sceneSource(const std::string& name);
  // The scene names of scenes/index.json, in order.
  static std::vector<std::string> sceneOrder();

  static void clearCache();
};

}  // namespace bw
