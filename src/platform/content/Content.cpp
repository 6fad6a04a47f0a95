#include "platform/content/Content.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "platform/content/ContentCache.h"
#include "platform/content/ContentFileImpl.h"
#include "platform/content/ContentParse.h"
#include "platform/content/Resources.h"
#include "platform/describe/ContentContext.h"
#include "platform/describe/ValueReader.h"
#include "platform/io/Log.h"
#include "platform/io/RegularFile.h"
#include "platform/io/ResourcePath.h"
#include "platform/json/ContentText.h"
#include "platform/loop/Engine.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

std::string cacheKey(const fs::path& file) { return file.lexically_normal().string(); }

std::shared_ptr<const ContentFile> cachedFile(Resources& resources, const fs::path& file) {
  auto& files = resources.contentCache().files;
  auto it = files.find(cacheKey(file));
  return it == files.end() ? nullptr : it->second;
}

}  // namespace

// Keeps a parsed file, unless the same file was parsed and kept meanwhile: then that one. What the
// file names is looked up in the resources that keep it.
std::shared_ptr<const ContentFile> Content::keepFile(Resources& resources, const fs::path& file,
                                                     std::shared_ptr<const ContentFile> parsed) {
  if (parsed) parsed->impl_->resources = &resources;
  return resources.contentCache().files.emplace(cacheKey(file), std::move(parsed)).first->second;
}

namespace {

// The text of a file; nothing, with a warning, when it cannot be read, is not a regular file or is
// larger than a content file may be (its parse would take some forty times its size).
std::optional<std::string> readText(const fs::path& file, const std::string& name) {
  std::string problem;
  auto text = RegularFile::read(file, Content::kMaxFileBytes, problem);
  if (!text) Log::warning(name + ": cannot be read: " + problem);
  return text;
}

// Reads a scene file, parses a slice of it a step and then loads, a few per step, what it names,
// so that an asynchronous load shows real progress, no frame parses the whole file and the scene's
// first frame does not stall on loading pictures.
class ContentSceneSource : public SceneSource {
 public:
  static constexpr std::size_t kPerStep = 4;
  static constexpr std::size_t kSliceBytes = 256 * 1024;

  ContentSceneSource(Resources& resources, std::string name, fs::path file)
      : resources_(resources), name_(std::move(name)), path_(std::move(file)) {}

  float prepare() override {
    if (ready_) return 1.f;
    if (!file_) {
      if (!parse_) {
        std::string name = "scenes/" + name_ + ".json";
        file_ = cachedFile(resources_, path_);
        if (!file_) {
          auto text = readText(path_, name);
          if (!text) {
            ready_ = true;
            return 1.f;
          }
          // Reading the file is one step of work, and each slice of its text another.
          parseSteps_ = 1.0 + double(text->size()) / double(kSliceBytes);
          parse_ = std::make_unique<ContentParse>(std::move(name), std::move(*text));
        }
      }
      if (parse_) {
        if (!parse_->step(kSliceBytes)) return progress();
        file_ = Content::keepFile(resources_, path_, parse_->file());
        parse_.reset();
      }
      add(file_->references());
      if (pending_.empty()) {
        ready_ = true;
        return 1.f;
      }
      return progress();
    }
    for (std::size_t n = 0; n < kPerStep && next_ < pending_.size(); ++n) load(pending_[next_++]);
    if (next_ >= pending_.size()) {
      ready_ = true;
      return 1.f;
    }
    return progress();
  }

  // An immediate load parses the file in one piece (faster than in slices), unless a sliced parse
  // is already under way, and then loads what it names.
  void prepareAll() override {
    if (!ready_ && !file_ && !parse_) {
      file_ = Content::read(resources_, path_, "scenes/" + name_ + ".json");
      if (!file_) {
        ready_ = true;
        return;
      }
      parseSteps_ = 1.0;
      add(file_->references());
      if (pending_.empty()) ready_ = true;
    }
    while (prepare() < 1.f) {
    }
  }

  std::vector<std::unique_ptr<SceneObject>> build() override {
    prepareAll();
    if (!file_) return {};
    return file_->buildScene();
  }

  std::string problem() const override {
    if (!ready_) return {};
    const std::string file = "scenes/" + name_ + ".json";
    if (!file_) return "its file " + file + " cannot be read";
    if (!file_->valid()) return "its file " + file + " is not a scene the game can read (the warning before says why)";
    if (!file_->isScene()) return "its file " + file + " is not a scene {\"objects\": [...]}";
    return {};
  }

 private:
  using Kind = ContentFile::Reference::Kind;

  // Steps of work done out of those known. While the file is being parsed, what it names is
  // reckoned from the part parsed so far. Never goes back, and stays below 1 until ready.
  float progress() {
    double parseDone = parseSteps_;
    double references = double(pending_.size());
    if (parse_) {
      double share = parse_->parsed();
      parseDone = 1.0 + (parseSteps_ - 1.0) * share;
      references = share > 0 ? double(parse_->referencesFound()) / share : 0.0;
    }
    double p = (parseDone + double(next_) / kPerStep) / (parseSteps_ + references / kPerStep);
    shown_ = std::max(shown_, std::min(0.99f, float(p)));
    return shown_;
  }

  void add(const std::vector<ContentFile::Reference>& refs) {
    for (const auto& r : refs)
      if (seen_.insert(r).second) pending_.push_back(r);
  }

  // Problems are left for the build to report, with the file and the place.
  void load(const ContentFile::Reference& r) {
    std::string problem;
    switch (r.kind) {
      case Kind::Template:
        if (auto t = resources_.templateFile(r.path, problem)) add(t->references());
        break;
      case Kind::Sprite:
        resources_.findSprite(r.path, problem);
        break;
      case Kind::Sprites:
        resources_.findSprites(r.path, problem);
        break;
      case Kind::Clip:
        resources_.findClip(r.path, problem);
        break;
      case Kind::Material:
        resources_.findMaterial(r.path, problem);
        break;
      case Kind::Font:
        resources_.findFont(r.path, problem);
        break;
    }
  }

  Resources& resources_;
  std::string name_;
  fs::path path_;
  std::unique_ptr<ContentParse> parse_;
  double parseSteps_ = 1.0;  // reading a file kept from before is one step
  std::shared_ptr<const ContentFile> file_;
  std::vector<ContentFile::Reference> pending_;
  std::set<ContentFile::Reference> seen_;
  std::size_t next_ = 0;
  float shown_ = 0.f;
  bool ready_ = false;
};

}  // namespace

std::shared_ptr<const ContentFile> Content::parse(std::string name, std::string_view text, std::string rootName) {
  auto file = std::shared_ptr<ContentFile>(new ContentFile());
  ContentFile::Impl& impl = *file->impl_;
  impl.name = std::move(name);
  impl.rootName = std::move(rootName);
  std::string error;
  if (!impl.doc.parse(text, error)) {
    ContentContext ctx(impl.name, &impl.reported);
    ctx.warn("/", "malformed JSON: " + error);
    return file;
  }
  impl.valid = true;
  ReferenceSet seen;
  collectReferences(impl.doc, impl.doc.root(), seen, impl.references);
  return file;
}

std::shared_ptr<const ContentFile> Content::read(Resources& resources, const fs::path& file, std::string name,
                                                 std::string rootName) {
  if (auto kept = cachedFile(resources, file)) return kept;
  auto text = readText(file, name);
  if (!text) return nullptr;
  return keepFile(resources, file, parse(std::move(name), *text, std::move(rootName)));
}

std::shared_ptr<SceneSource> Content::sceneSource(Resources& resources, const std::string& name) {
  auto& scenes = resources.contentCache().scenes;
  if (auto it = scenes.find(name); it != scenes.end()) return it->second;
  if (!ResourcePath::valid(name) || name == "index") return nullptr;
  fs::path file = resources.locate(fs::path("scenes") / (name + ".json"));
  if (file.empty()) return nullptr;
  auto source = std::make_shared<ContentSceneSource>(resources, name, file);
  scenes.emplace(name, source);
  return source;
}

std::vector<std::string> Content::sceneOrder(Resources& resources) {
  std::vector<std::string> order;
  fs::path file = resources.locate("scenes/index.json");
  if (file.empty()) return order;
  const std::string name = "scenes/index.json";
  auto parsed = read(resources, file, name);
  if (!parsed || !parsed->valid()) return order;
  ContentContext ctx(name, &parsed->impl_->reported);
  const ContentDocument& doc = parsed->impl_->doc;
  ValueReader in(doc, doc.root(), ctx, ContentPlace{});
  if (!in.object("{\"scenes\": [\"Boot\", ...]}")) return order;
  for (auto key : in.keys())
    if (key != "scenes") in.member(key).reject("unknown key " + inQuotes(key) + " (the index has \"scenes\")");
  ValueReader list = in.member("scenes");
  if (!list.array("a list of scene names")) return order;
  for (std::size_t i = 0; i < list.size(); ++i) {
    ValueReader el = list.element(i);
    auto s = el.string("a scene name");
    if (!s) continue;
    if (std::find(order.begin(), order.end(), *s) != order.end()) {
      el.reject("the scene " + inQuotes(*s) + " is listed twice");
    } else if (!sceneSource(resources, *s)) {
      el.reject("no scene file scenes/" + *s + ".json");
    } else {
      order.push_back(std::move(*s));
    }
  }
  return order;
}

namespace {

constexpr std::string_view kLayerFile = "PhysicsLayers.json";

}  // namespace

const std::vector<std::string>& Content::layerNames(Resources& resources) {
  auto& layers = resources.contentCache().layers;
  if (layers) return *layers;
  layers.emplace();
  fs::path file = resources.locate(fs::path(kLayerFile));
  if (file.empty()) return *layers;
  const std::string name(kLayerFile);
  auto parsed = Content::read(resources, file, name);
  if (!parsed || !parsed->valid()) return *layers;
  ContentContext ctx(name, &parsed->impl_->reported);
  const ContentDocument& doc = parsed->impl_->doc;
  ValueReader in(doc, doc.root(), ctx, ContentPlace{});
  if (!in.object("{\"layers\": [\"default\", \"hero\", ...]}")) return *layers;
  for (auto key : in.keys())
    if (key != "layers") in.member(key).reject("unknown key " + inQuotes(key) + " (the file has \"layers\")");
  ValueReader list = in.member("layers");
  if (!list.array("a list of layer names, layer 0 first")) return *layers;
  for (std::size_t i = 0; i < list.size(); ++i) {
    ValueReader el = list.element(i);
    if (i >= Content::kMaxLayerNames) {
      el.reject("at most " + std::to_string(Content::kMaxLayerNames) + " layers are named; the rest are left out");
      break;
    }
    auto s = el.string("a layer name");
    if (!s) s.emplace();
    if (s->size() > Content::kMaxLayerNameLength) {
      el.reject("a layer name has at most " + std::to_string(Content::kMaxLayerNameLength) + " characters");
      s->clear();
    } else if (!s->empty() && std::find(layers->begin(), layers->end(), *s) != layers->end()) {
      el.reject("the layer name " + inQuotes(*s) + " is given twice");
      s->clear();
    }
    // A name left out still holds its place, so that the layers after it keep their numbers.
    layers->push_back(std::move(*s));
  }
  return *layers;
}

std::optional<int> Content::layerNumber(Resources& resources, std::string_view name, std::string& problem) {
  const auto& names = layerNames(resources);
  if (!name.empty())
    if (auto it = std::find(names.begin(), names.end(), name); it != names.end()) return int(it - names.begin());
  problem = "no layer called " + inQuotes(name) + " in " + std::string(kLayerFile);
  if (!names.empty()) {
    std::string known;
    for (const auto& n : names)
      if (!n.empty()) known += (known.empty() ? "" : ", ") + n;
    problem += " (" + known + ")";
  }
  return std::nullopt;
}

std::string Content::layerName(Resources& resources, int number) {
  const auto& names = layerNames(resources);
  return number >= 0 && std::size_t(number) < names.size() ? names[std::size_t(number)] : std::string();
}

void Content::install(Engine& engine, std::vector<fs::path> roots) {
  Resources& resources = engine.resources();
  resources.setRoots(std::move(roots));
  for (const auto& fault : ComponentTypes::check()) Log::error("Component descriptions: " + fault);
  engine.scenes().setFinder([&resources](const std::string& name) { return Content::sceneSource(resources, name); });
  engine.scenes().setOrder(sceneOrder(resources));
}

}  // namespace bw
