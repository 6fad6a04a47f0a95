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
class ContentFile;
class Material;
class Sprite;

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
// Everything loaded is kept for the rest of the run. A missing resource, or a refused path, gives
// null (an empty list, an empty path) and one warning per path. The find* forms say what is wrong
// in `problem` instead of logging it, for callers that report it with more context (the content
// reader names the file and the place in it).
class Resources {
 public:
  static void setRoots(std::vector<std::filesystem::path> roots);
  static const std::vector<std::filesystem::path>& roots();
  // The file at `relative` ("art/Hero/idle.png") in the first folder that has it; empty if none does.
  static std::filesystem::path locate(const std::filesystem::path& relative);

  static ObjectTemplate loadTemplate(std::string_view path);
  static std::shared_ptr<Sprite> loadSprite(std::string_view path);
  static std::vector<std::shared_ptr<Sprite>> loadSprites(std::string_view folder);
  static std::shared_ptr<AudioClip> loadClip(std::string_view path);
  static std::shared_ptr<Material> loadMaterial(std::string_view name);
  static std::filesystem::path fontPath(std::string_view name);

  static ObjectTemplate findTemplate(std::string_view path, std::string& problem);
  static std::shared_ptr<Sprite> findSprite(std::string_view path, std::string& problem);
  static std::vector<std::shared_ptr<Sprite>> findSprites(std::string_view folder, std::string& problem);
  static std::shared_ptr<AudioClip> findClip(std::string_view path, std::string& problem);
  static std::shared_ptr<Material> findMaterial(std::string_view name, std::string& problem);
  static std::filesystem::path findFont(std::string_view name, std::string& problem);
  // The parsed file behind a template, for loading what it refers to ahead of building it. A file
  // that is not valid JSON was reported when it was read and leaves `problem` empty.
  static std::shared_ptr<const ContentFile> templateFile(std::string_view path, std::string& problem);

  // The resource path a loaded resource was found by, for writing it back out; empty for one made
  // in code.
  static std::string pathOf(const Sprite* sprite);
  static std::string pathOf(const AudioClip* clip);
  static std::string pathOf(const Material* material);

  // Forgets everything loaded (the next request reads the files again).
  static void clearCache();
};

}  // namespace bw
