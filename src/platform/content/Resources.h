#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/SceneObject.h"

namespace bw {

class AudioClip;
class ContentContext;
class ContentFile;
class Engine;
class Material;
class Sprite;
struct ContentCache;

// A font by name ("NotoSans-Regular"), as content files give it: {"font": "NotoSans-Regular"}.
struct FontName {
  std::string name;
  bool operator==(const FontName&) const = default;
};

// The game's resources by resource path (see ResourcePath for the rules), looked up in a list of
// content folders: the folders given with --content first, then the baked content of the build.
// The first folder that has a file wins; for a picture folder, the first that has the folder
// gives all of its pictures.
//
//   templates   "GameUI"            templates/GameUI.json
//   pictures    "Hero/idle"         art/Hero/idle.png
//   folders     "Villagers/1"       art/Villagers/1/*.png, in byte order of the file names
//                                   (so "01-hypnotised" comes before "02-freed", "10" before "9")
//   clips       "Audio/SFX/pop-1"   audio/SFX/pop-1.ogg; "SFX/pop-1" names the same clip
//   materials   "SpriteDefaultMaterial"  built into the engine
//   fonts       "NotoSans-Regular"  fonts/NotoSans-Regular.ttf
//
// Each engine has its own: its roots and everything loaded (Resources::of(engine)); a new engine
// starts with no roots and nothing loaded. Everything loaded is kept for the rest of the run. A missing resource, or a
// refused path, gives null (an empty list, an empty path) and one warning per path. The find* forms say what is wrong
// in `problem` instead of logging it, for callers that report it with more context (the content
// reader names the file and the place in it).
class Resources {
 public:
  Resources();
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // The resources of this engine.
  static Resources& of(Engine& engine);
  // The resources a reading of a content file looks things up in: those it was given, otherwise the
  // current engine's.
  static Resources& of(const ContentContext& reading);
  // The current engine's, for writing values out where no engine is given; null without one.
  static Resources* current();

  void setRoots(std::vector<std::filesystem::path> roots);
  const std::vector<std::filesystem::path>& roots() const;
  // The file at `relative` ("art/Hero/idle.png") in the first folder that has it; empty if none does.
  std::filesystem::path locate(const std::filesystem::path& relative);

  ObjectTemplate loadTemplate(std::string_view path);
  std::shared_ptr<Sprite> loadSprite(std::string_view path);
  std::vector<std::shared_ptr<Sprite>> loadSprites(std::string_view folder);
  std::shared_ptr<AudioClip> loadClip(std::string_view path);
  std::shared_ptr<Material> loadMaterial(std::string_view name);
  std::filesystem::path fontPath(std::string_view name);

  ObjectTemplate findTemplate(std::string_view path, std::string& problem);
  std::shared_ptr<Sprite> findSprite(std::string_view path, std::string& problem);
  std::vector<std::shared_ptr<Sprite>> findSprites(std::string_view folder, std::string& problem);
  std::shared_ptr<AudioClip> findClip(std::string_view path, std::string& problem);
  std::shared_ptr<Material> findMaterial(std::string_view name, std::string& problem);
  std::filesystem::path findFont(std::string_view name, std::string& problem);
  // The parsed file behind a template, for loading what it refers to ahead of building it. A file
  // that is not valid JSON was reported when it was read and leaves `problem` empty.
  std::shared_ptr<const ContentFile> templateFile(std::string_view path, std::string& problem);

  // The resource path a loaded resource was found by, for writing it back out; empty for one made
  // in code.
  std::string pathOf(const Sprite* sprite);
  std::string pathOf(const AudioClip* clip);
  std::string pathOf(const Material* material);

  // Forgets everything loaded (the next request reads the files again).
  void clearCache();

  // The parsed content files, scenes and layer names read from these roots (see Content).
  ContentCache& contentCache() { return *content_; }

  // What is kept: known only inside Resources.cpp.
  struct State;

 private:
  std::unique_ptr<State> state_;
  std::unique_ptr<ContentCache> content_;
};

}  // namespace bw
