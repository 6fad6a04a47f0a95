#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/content/Resources.h"
#include "platform/describe/ContentValue.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

// The value kinds that name a resource: fonts, templates, pictures, clips and materials, found by
// resource path when a content file is read, and written back out by the path they were found by.

namespace bw {

namespace {

// The path of a reference object {"<key>": "Path"}. Nothing for a bad value (reported, `out` left
// as it was) and for null, which empties `out`.
template <class T>
std::optional<std::string> referencedPath(ValueReader& in, std::string_view key, std::string_view what, T& out) {
  auto path = in.tagged(key, what);
  if (!in.failed() && !path) out = T{};
  return path;
}

// A resource that was found goes to `out`; a missing one is reported with what is wrong and `out`
// stays as it was.
template <class T>
void keepFound(ValueReader& in, T found, const std::string& problem, T& out) {
  if (!found) {
    in.reject(problem);
    return;
  }
  out = std::move(found);
}

// The path a loaded resource was found by, in the current engine's resources.
template <class T>
std::string pathOf(const T* value) {
  Resources* resources = Resources::current();
  return resources ? resources->pathOf(value) : std::string();
}

// {"<key>": "path"}, or null for no resource (or one made in code, which has no path).
void writeReference(ValueWriter& out, std::string_view key, const std::string& path) {
  if (path.empty()) {
    out.null();
  } else {
    out.tagged(key, path);
  }
}

}  // namespace

void ContentValue<FontName>::read(ValueReader& in, FontName& out) {
  auto name = referencedPath(in, "font", "a font: {\"font\": \"NotoSans-Regular\"}", out);
  if (!name) return;
  std::string problem;
  if (Resources::of(in.context()).findFont(*name, problem).empty()) {
    in.reject(problem);
    return;
  }
  out.name = std::move(*name);
}
void ContentValue<FontName>::write(const FontName& value, ValueWriter& out) { writeReference(out, "font", value.name); }

void ContentValue<ObjectTemplate>::read(ValueReader& in, ObjectTemplate& out) {
  auto path = referencedPath(in, "template", "a template: {\"template\": \"Path/Of/Template\"}", out);
  if (!path) return;
  std::string problem;
  ObjectTemplate t = Resources::of(in.context()).findTemplate(*path, problem);
  // A template file that is not JSON was reported on its own; its users stay quiet.
  if (!t && problem.empty()) return in.markFailed();
  keepFound(in, std::move(t), problem, out);
}
void ContentValue<ObjectTemplate>::write(const ObjectTemplate& value, ValueWriter& out) {
  writeReference(out, "template", value ? value.name() : std::string());
}

void ContentValue<std::shared_ptr<Sprite>>::read(ValueReader& in, std::shared_ptr<Sprite>& out) {
  auto path = referencedPath(in, "sprite", "a picture: {\"sprite\": \"Path/Of/Picture\"}", out);
  if (!path) return;
  std::string problem;
  auto s = Resources::of(in.context()).findSprite(*path, problem);
  // A missing picture shows as the checkered placeholder, so the hole is seen on screen too.
  if (!s) out = Sprite::placeholder();
  keepFound(in, std::move(s), problem, out);
}
void ContentValue<std::shared_ptr<Sprite>>::write(const std::shared_ptr<Sprite>& value, ValueWriter& out) {
  writeReference(out, "sprite", pathOf(value.get()));
}

void ContentValue<std::vector<std::shared_ptr<Sprite>>>::read(ValueReader& in,
                                                              std::vector<std::shared_ptr<Sprite>>& out) {
  if (in.isObject() && in.has("sprites")) {
    auto folder = referencedPath(in, "sprites", "a picture folder: {\"sprites\": \"Path/Of/Folder\"}", out);
    if (!folder) return;
    std::string problem;
    auto sprites = Resources::of(in.context()).findSprites(*folder, problem);
    if (sprites.empty()) {
      in.reject(problem);
      return;
    }
    out = std::move(sprites);
    return;
  }
  if (!in.array("a list of pictures, or a folder: {\"sprites\": \"Path/Of/Folder\"}")) return;
  std::vector<std::shared_ptr<Sprite>> items;
  for (std::size_t i = 0; i < in.size(); ++i) {
    ValueReader el = in.element(i);
    std::shared_ptr<Sprite> s;
    ContentValue<std::shared_ptr<Sprite>>::read(el, s);
    if (!el.failed()) items.push_back(std::move(s));
  }
  out = std::move(items);
}
void ContentValue<std::vector<std::shared_ptr<Sprite>>>::write(const std::vector<std::shared_ptr<Sprite>>& value,
                                                               ValueWriter& out) {
  out.array();
  for (const auto& s : value) {
    ValueWriter el = out.element();
    ContentValue<std::shared_ptr<Sprite>>::write(s, el);
  }
}

void ContentValue<std::shared_ptr<AudioClip>>::read(ValueReader& in, std::shared_ptr<AudioClip>& out) {
  auto path = referencedPath(in, "clip", "a sound: {\"clip\": \"Audio/SFX/name\"}", out);
  if (!path) return;
  std::string problem;
  auto clip = Resources::of(in.context()).findClip(*path, problem);
  keepFound(in, std::move(clip), problem, out);
}
void ContentValue<std::shared_ptr<AudioClip>>::write(const std::shared_ptr<AudioClip>& value, ValueWriter& out) {
  writeReference(out, "clip", pathOf(value.get()));
}

void ContentValue<std::shared_ptr<Material>>::read(ValueReader& in, std::shared_ptr<Material>& out) {
  auto name = referencedPath(in, "material", "a material: {\"material\": \"SpriteDefaultMaterial\"}", out);
  if (!name) return;
  std::string problem;
  auto m = Resources::of(in.context()).findMaterial(*name, problem);
  keepFound(in, std::move(m), problem, out);
}
void ContentValue<std::shared_ptr<Material>>::write(const std::shared_ptr<Material>& value, ValueWriter& out) {
  writeReference(out, "material", value ? value->name() : std::string());
}

}  // namespace bw
