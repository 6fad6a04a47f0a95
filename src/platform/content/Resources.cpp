/*
 * Finds pictures, sounds, materials, fonts and template files by resource path and remembers each
 * outcome, failures included, until the caches are cleared. A request goes through lookup(), which
 * returns the stored entry or runs the matching make function once to fill it. The find functions
 * hand the problem text back to the caller, while the load functions and fontPath() log it, once
 * per entry; both share the same entries. Loaded pictures and sounds are also registered by
 * address, so that pathOf() can turn an object back into its path.
 */
#include "platform/content/Resources.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <unordered_map>

#include "platform/audio/AudioClip.h"
#include "platform/content/Content.h"
#include "platform/content/ContentCache.h"
#include "platform/describe/ContentContext.h"
#include "platform/io/Log.h"
#include "platform/io/ResourcePath.h"
#include "platform/loop/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

// One looked-up resource: what was found, or why nothing was, and whether that was said already.
template <class T>
struct Entry {
  T value{};
  std::string problem;
  // Set by warned() alone: a problem handed out by a find function can still be logged by a later
  // load of the same path.
  bool warned = false;
};

}  // namespace

// The maps use std::less<> so that a string_view can be looked up without building a string. Map
// nodes stay put when others are added, so a returned Entry reference holds until its map is
// cleared.
struct Resources::State {
  std::vector<fs::path> roots;
  std::map<std::string, Entry<std::shared_ptr<const ContentFile>>, std::less<>> templates;
  std::map<std::string, Entry<std::shared_ptr<Sprite>>, std::less<>> sprites;
  std::map<std::string, Entry<std::vector<std::shared_ptr<Sprite>>>, std::less<>> folders;
  std::map<std::string, Entry<std::shared_ptr<AudioClip>>, std::less<>> clips;
  std::map<std::string, Entry<std::shared_ptr<Material>>, std::less<>> materials;
  std::map<std::string, Entry<fs::path>, std::less<>> fonts;
  // Keyed by raw address, which identifies an object only while it lives. The picture and sound
  // caches own those objects, so this map has to be emptied together with them.
  std::unordered_map<const void*, std::string> paths;
};

namespace {

using State = Resources::State;

// The error_code overload makes a path that cannot be examined count as not a file instead of
// throwing.
bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool isFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Looks `path` up in `cache`, making the entry with `make(path, problem)` the first time. Refused
// paths are entered too, so that each is reported once.
template <class T, class Make>
Entry<T>& lookup(std::map<std::string, Entry<T>, std::less<>>& cache, std::string_view path, Make&& make) {
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  Entry<T> e;
  // A refused path never reaches `make`, so no file is searched for under it.
  if (std::string why = ResourcePath::problem(path); !why.empty()) {
    e.problem = inQuotes(path) + ": " + why;
  } else {
    e.value = make(std::string(path), e.problem);
  }
  // `make` has already run by now and may have used other caches, as a folder does with pictures.
  // If the same key was entered meanwhile, emplace keeps that entry and drops this one.
  return cache.emplace(std::string(path), std::move(e)).first->second;
}

template <class T>
T found(const Entry<T>& e, std::string& problem) {
  // Overwrites whatever the caller had in `problem`, leaving it empty when the entry has none.
  problem = e.problem;
  return e.value;
}

template <class T>
T warned(Entry<T>& e) {
  if (!e.problem.empty() && !e.warned) {
    e.warned = true;
    Log::warning(e.problem);
  }
  return e.value;
}

std::shared_ptr<Sprite> makeSprite(Resources& r, State& st, const std::string& path, std::string& problem) {
  fs::path file = r.locate(fs::path("art") / (path + ".png"));
  if (file.empty()) {
    problem = "picture " + inQuotes(path) + " not found";
    return nullptr;
  }
  auto sprite = Sprite::load(file);
  if (!sprite) {
    problem = "picture " + inQuotes(path) + " cannot be read";
    return nullptr;
  }
  // Registered only after a successful load, so a null address never gets a path.
  st.paths[sprite.get()] = path;
  return sprite;
}

Entry<std::shared_ptr<Sprite>>& spriteEntry(Resources& r, State& st, std::string_view path) {
  return lookup(st.sprites, path,
                [&](const std::string& p, std::string& problem) { return makeSprite(r, st, p, problem); });
}

std::vector<std::shared_ptr<Sprite>> makeFolder(Resources& r, State& st, const std::string& folder,
                                                std::string& problem) {
  fs::path dir;
  // The first root that has the folder supplies all the names; folders of the same name in later
  // roots are not merged in.
  for (const auto& root : st.roots) {
    fs::path d = root / "art" / folder;
    if (isFolder(d)) {
      dir = d;
      break;
    }
  }
  if (dir.empty()) {
    problem = "picture folder " + inQuotes(folder) + " not found";
    return {};
  }
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    // The extension is compared exactly, so a file ending in ".PNG" is passed over.
    if (entry.path().extension() == ".png" && isFile(entry.path())) names.push_back(entry.path().stem().string());
  }
  // Byte order of the names: the order a folder's pictures are shown in is the order of their names.
  std::sort(names.begin(), names.end());
  std::vector<std::shared_ptr<Sprite>> out;
  for (const auto& n : names) {
    // Going through the picture cache makes a folder's picture the same object that findSprite()
    // gives for "folder/name", and registers its path too.
    auto& e = spriteEntry(r, st, folder + "/" + n);
    if (e.value) {
      out.push_back(e.value);
    } else if (problem.empty()) {
      problem = e.problem;
    }
  }
  if (out.empty() && problem.empty()) problem = "picture folder " + inQuotes(folder) + " has no pictures";
  // One readable picture is enough for the folder to succeed. A picture that failed keeps the
  // problem in its own entry; when none could be read, the first such problem becomes the
  // folder's.
  if (!out.empty()) problem.clear();
  return out;
}

// "Audio/SFX/pop-1" and "SFX/pop-1" both name audio/SFX/pop-1.ogg.
std::string clipKey(std::string_view path) {
  // The prefix is dropped before the lookup so that both spellings share one entry and one loaded
  // clip.
  constexpr std::string_view prefix = "Audio/";
  if (path.substr(0, prefix.size()) == prefix) path.remove_prefix(prefix.size());
  return std::string(path);
}

std::shared_ptr<AudioClip> makeClip(Resources& r, State& st, const std::string& path, std::string& problem) {
  fs::path file = r.locate(fs::path("audio") / (path + ".ogg"));
  if (file.empty()) {
    problem = "sound " + inQuotes("Audio/" + path) + " not found";
    return nullptr;
  }
  auto clip = AudioClip::load(file);
  if (!clip) {
    problem = "sound " + inQuotes("Audio/" + path) + " cannot be read";
    return nullptr;
  }
  st.paths[clip.get()] = path;
  return clip;
}

Entry<std::shared_ptr<AudioClip>>& clipEntry(Resources& r, State& st, std::string_view path) {
  std::string key = clipKey(path);
  return lookup(st.clips, key, [&](const std::string& p, std::string& problem) { return makeClip(r, st, p, problem); });
}

std::shared_ptr<Material> makeMaterial(const std::string& name, std::string& problem) {
  auto m = Material::builtIn(name);
  if (!m) problem = "material " + inQuotes(name) + " not found";
  return m;
}

fs::path makeFont(Resources& r, const std::string& name, std::string& problem) {
  fs::path file = r.locate(fs::path("fonts") / (name + ".ttf"));
  if (file.empty()) problem = "font " + inQuotes(name) + " not found";
  return file;
}

std::shared_ptr<const ContentFile> makeTemplate(Resources& r, const std::string& path, std::string& problem) {
  std::string rel = "templates/" + path + ".json";
  fs::path file = r.locate(rel);
  if (file.empty()) {
    problem = "template " + inQuotes(path) + " not found";
    return nullptr;
  }
  // The part after the last slash: for "Enemies/Boss" rfind gives 7 and the name is "Boss"; a path
  // without a slash is used whole.
  std::string rootName = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  auto parsed = Content::read(r, file, rel, rootName);
  // A file that is not JSON, or cannot be read, was reported as such by the reader.
  if (!parsed || !parsed->valid()) return nullptr;
  return parsed;
}

}  // namespace

Resources::Resources() : state_(std::make_unique<State>()), content_(std::make_unique<ContentCache>()) {}
Resources::~Resources() = default;

Resources& Resources::of(Engine& engine) { return engine.service<Resources>(); }

Resources& Resources::of(const ContentContext& reading) {
  // The resources doing the reading come first; the current engine's serve only when the context
  // carries none.
  if (Resources* r = reading.resources()) return *r;
  return Engine::current().resources();
}

Resources* Resources::current() {
  Engine* engine = Engine::currentOrNull();
  return engine ? &engine->resources() : nullptr;
}

Resources& Engine::resources() { return Resources::of(*this); }

void Resources::setRoots(std::vector<fs::path> roots) {
  state_->roots = std::move(roots);
  // Entries depend on the roots, "not found" ones included, so none may outlive a change of roots.
  clearCache();
}

const std::vector<fs::path>& Resources::roots() const { return state_->roots; }

fs::path Resources::locate(const fs::path& relative) {
  for (const auto& root : state_->roots) {
    // Roots are tried in order, so a file in an earlier root hides one at the same relative path
    // in a later root.
    fs::path p = root / relative;
    if (isFile(p)) return p;
  }
  return {};
}

std::shared_ptr<const ContentFile> Resources::templateFile(std::string_view path, std::string& problem) {
  return found(lookup(state_->templates, path,
                      [this](const std::string& t, std::string& p) { return makeTemplate(*this, t, p); }),
               problem);
}

ObjectTemplate Resources::findTemplate(std::string_view path, std::string& problem) {
  auto file = templateFile(path, problem);
  if (!file) return {};
  // Both functions hold the file by shared pointer, so the template keeps working after
  // clearCache() drops the cached entry.
  return ObjectTemplate(
      std::string(path), [file] { return file->buildTemplate(); }, [file] { return file->templateTag(); });
}

ObjectTemplate Resources::loadTemplate(std::string_view path) {
  auto& e = lookup(state_->templates, path,
                   [this](const std::string& t, std::string& p) { return makeTemplate(*this, t, p); });
  auto file = warned(e);
  if (!file) return {};
  return ObjectTemplate(
      std::string(path), [file] { return file->buildTemplate(); }, [file] { return file->templateTag(); });
}

std::shared_ptr<Sprite> Resources::findSprite(std::string_view path, std::string& problem) {
  return found(spriteEntry(*this, *state_, path), problem);
}
std::shared_ptr<Sprite> Resources::loadSprite(std::string_view path) {
  return warned(spriteEntry(*this, *state_, path));
}

std::vector<std::shared_ptr<Sprite>> Resources::findSprites(std::string_view folder, std::string& problem) {
  return found(lookup(state_->folders, folder,
                      [this](const std::string& f, std::string& p) { return makeFolder(*this, *state_, f, p); }),
               problem);
}
std::vector<std::shared_ptr<Sprite>> Resources::loadSprites(std::string_view folder) {
  return warned(lookup(state_->folders, folder,
                       [this](const std::string& f, std::string& p) { return makeFolder(*this, *state_, f, p); }));
}

std::shared_ptr<AudioClip> Resources::findClip(std::string_view path, std::string& problem) {
  return found(clipEntry(*this, *state_, path), problem);
}
std::shared_ptr<AudioClip> Resources::loadClip(std::string_view path) {
  return warned(clipEntry(*this, *state_, path));
}

std::shared_ptr<Material> Resources::findMaterial(std::string_view name, std::string& problem) {
  return found(lookup(state_->materials, name, makeMaterial), problem);
}
std::shared_ptr<Material> Resources::loadMaterial(std::string_view name) {
  return warned(lookup(state_->materials, name, makeMaterial));
}

fs::path Resources::findFont(std::string_view name, std::string& problem) {
  return found(
      lookup(state_->fonts, name, [this](const std::string& n, std::string& p) { return makeFont(*this, n, p); }),
      problem);
}
fs::path Resources::fontPath(std::string_view name) {
  return warned(
      lookup(state_->fonts, name, [this](const std::string& n, std::string& p) { return makeFont(*this, n, p); }));
}

std::string Resources::pathOf(const Sprite* sprite) {
  auto& p = state_->paths;
  // Null, or a picture not loaded through these caches, is not in the map and gives an empty
  // string.
  auto it = p.find(sprite);
  return it == p.end() ? std::string() : it->second;
}

std::string Resources::pathOf(const AudioClip* clip) {
  auto& p = state_->paths;
  auto it = p.find(clip);
  // Puts back the prefix that clipKey() removed: a clip stored as "SFX/pop-1" is reported as
  // "Audio/SFX/pop-1".
  return it == p.end() ? std::string() : "Audio/" + it->second;
}

std::string Resources::pathOf(const Material* material) { return material ? material->name() : std::string(); }

void Resources::clearCache() {
  // Objects still held elsewhere survive this, but pathOf() no longer knows the pictures and clips
  // among them, and the next request for the same path loads a new object. Keeping old addresses
  // would risk giving a stale path to a new object placed at a reused address.
  State& s = *state_;
  s.templates.clear();
  s.sprites.clear();
  s.folders.clear();
  s.clips.clear();
  s.materials.clear();
  s.fonts.clear();
  s.paths.clear();
  content_->clear();
}

}  // namespace bw
