#include "platform/content/Content.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "platform/content/Resources.h"
#include "platform/io/Log.h"
#include "platform/io/ResourcePath.h"
#include "platform/loop/Engine.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

// Object trees deeper than this are refused rather than risking the stack on a hostile file.
constexpr int kMaxDepth = 64;
// Templates placed inside templates, at most this deep (a template that contains itself stops here too).
constexpr std::size_t kMaxTemplateNesting = 16;

// Objects one build of a file may make, its templates' objects included: templates that copy each
// other a few times over multiply, and eight levels of six copies would be 1.7 million objects.
constexpr std::size_t kMaxObjectsPerBuild = 100000;

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Template files being built right now, innermost last.
std::vector<const ContentFile*>& buildingTemplates() {
  static std::vector<const ContentFile*> stack;
  return stack;
}

// What the outermost build under way has made so far, shared by the builds of its templates.
struct BuildBudget {
  std::string file;  // the outermost file, which the warning names
  std::size_t objects = 0;
  bool warned = false;
  int builds = 0;  // under way, the outermost one included
};

BuildBudget& buildBudget() {
  static BuildBudget budget;
  return budget;
}

// For the time of one file's build: the outermost one starts the count, a template built inside it
// adds to it.
class BudgetedBuild {
 public:
  explicit BudgetedBuild(const std::string& file) {
    BuildBudget& b = buildBudget();
    if (b.builds == 0) b = BuildBudget{file};
    ++b.builds;
  }
  ~BudgetedBuild() { --buildBudget().builds; }
  BudgetedBuild(const BudgetedBuild&) = delete;
  BudgetedBuild& operator=(const BudgetedBuild&) = delete;
};

// False, with one warning for the whole build, once the build has made as many objects as it may.
bool mayBuildObject() {
  BuildBudget& b = buildBudget();
  if (b.objects < kMaxObjectsPerBuild) {
    ++b.objects;
    return true;
  }
  if (!b.warned) {
    b.warned = true;
    Log::warning(b.file + ": builds more than " + std::to_string(kMaxObjectsPerBuild) +
                 " objects with its templates; the objects beyond those are left out");
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ContentContext

ContentContext::ContentContext(std::string fileName, std::set<std::string>* reported)
    : fileName_(std::move(fileName)), reported_(reported ? reported : &ownReported_) {}

void ContentContext::warn(const std::string& place, std::string_view message) {
  ++problems_;
  std::string line = fileName_ + ": " + place + ": " + std::string(message);
  if (reported_->insert(line).second) Log::warning(line);
}

void ContentContext::defer(std::string path, void* dest, ValueReader::Resolve resolve, std::string place) {
  deferred_.push_back({std::move(path), dest, resolve, std::move(place)});
}

void ContentContext::resolve(const std::vector<SceneObject*>& roots, bool isTemplate) {
  auto findPath = [&](const std::string& path) -> SceneObject* {
    if (isTemplate) {
      if (roots.empty() || !roots[0]) return nullptr;
      if (path.empty() || path == ".") return roots[0];
      return roots[0]->findChild(path);
    }
    std::size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (SceneObject* r : roots) {
      if (!r || r->name() != first) continue;
      if (slash == std::string::npos) return r;
      return r->findChild(path.substr(slash + 1));
    }
    return nullptr;
  };
  auto deferred = std::move(deferred_);
  deferred_.clear();
  for (const auto& d : deferred) {
    if (!isTemplate && (d.path.empty() || d.path == ".")) {
      warn(d.place, "a scene has several root objects: a path starts with the name of one of them");
      continue;
    }
    SceneObject* o = findPath(d.path);
    if (!o) {
      warn(d.place, "no object at " + inQuotes(d.path));
      continue;
    }
    std::string lack = d.resolve(d.dest, o);
    if (!lack.empty()) warn(d.place, inQuotes(d.path) + " " + lack);
  }
}

// ---------------------------------------------------------------------------------------------
// Building objects

namespace {

constexpr std::string_view kObjectKeys = "name, tag, layer, active, transform, rect, components, children or template";

class Builder {
 public:
  std::unique_ptr<SceneObject> object(ValueReader& in, int depth) {
    if (!in.object("a scene object {\"name\": ..., \"components\": [...], \"children\": [...]}")) return nullptr;
    if (depth > kMaxDepth) {
      in.reject("objects nested more than " + std::to_string(kMaxDepth) + " deep");
      return nullptr;
    }
    std::unique_ptr<SceneObject> obj;
    bool instance = in.has("template");
    if (instance) {
      obj = instantiate(in);
      if (!obj) return nullptr;
    } else {
      if (!mayBuildObject()) return nullptr;
      obj = std::make_unique<SceneObject>("Object");
    }
    std::vector<Component*> changed;  // template components already changed by an entry
    for (std::size_t i = 0; i < in.size(); ++i) {
      std::string_view key = in.keyAt(i);
      ValueReader v = in.memberAt(i);
      if (in.repeatedLater(i)) {
        v.reject("the key " + inQuotes(key) + " is given again below; this one is left out");
        continue;
      }
      if (key == "template") {
        continue;
      } else if (key == "name") {
        if (auto s = v.string("the object's name")) obj->setName(std::move(*s));
      } else if (key == "tag") {
        if (auto s = v.string("a tag name")) obj->setTag(std::move(*s));
      } else if (key == "layer") {
        auto n = v.integer("a layer number 0..31");
        if (n && (*n < 0 || *n > 31)) {
          v.fail("a layer number 0..31");
        } else if (n) {
          obj->setLayer(int(*n));
        }
      } else if (key == "active") {
        if (auto b = v.boolean()) obj->setActive(*b);
      } else if (key == "transform") {
        transform(v, *obj);
      } else if (key == "rect") {
        rect(v, *obj);
      } else if (key == "components") {
        if (!v.array("a list of components")) continue;
        for (std::size_t i = 0; i < v.size(); ++i) {
          ValueReader c = v.element(i);
          component(c, *obj, instance ? &changed : nullptr);
        }
      } else if (key == "children") {
        if (!v.array("a list of child objects")) continue;
        for (std::size_t i = 0; i < v.size(); ++i) {
          ValueReader c = v.element(i);
          if (auto child = object(c, depth + 1)) obj->addChild(std::move(child));
        }
      } else {
        v.reject("unknown key " + inQuotes(key) + " (an object has " + std::string(kObjectKeys) + ")");
      }
    }
    return obj;
  }

 private:
  std::unique_ptr<SceneObject> instantiate(ValueReader& in) {
    ValueReader t = in.member("template");
    auto path = t.string("the path of a template");
    if (!path) return nullptr;
    std::string problem;
    auto file = Resources::templateFile(*path, problem);
    if (!file) {
      if (problem.empty()) {
        in.markFailed();  // the template file itself was reported
      } else {
        t.reject(problem);
      }
      return nullptr;
    }
    auto& stack = buildingTemplates();
    if (std::find(stack.begin(), stack.end(), file.get()) != stack.end()) {
      t.reject("the template " + inQuotes(*path) + " contains itself");
      return nullptr;
    }
    if (stack.size() >= kMaxTemplateNesting) {
      t.reject("templates nested more than " + std::to_string(kMaxTemplateNesting) + " deep");
      return nullptr;
    }
    auto tree = file->buildTemplate();
    if (!tree) in.markFailed();
    return tree;
  }

  void transform(ValueReader& in, SceneObject& obj) {
    if (!in.object("a transform {\"position\": [x, y, z], \"rotation\": [x, y, z], \"scale\": [x, y, z]}")) return;
    Transform& tr = obj.transform();
    for (std::size_t i = 0; i < in.size(); ++i) {
      std::string_view key = in.keyAt(i);
      ValueReader v = in.memberAt(i);
      if (key == "position") {
        Vector3 p = tr.localPosition();
        ContentValue<Vector3>::read(v, p);
        tr.setLocalPosition(p);
      } else if (key == "rotation") {
        Quaternion q = tr.localRotation();
        ContentValue<Quaternion>::read(v, q);
        tr.setLocalRotation(q);
      } else if (key == "scale") {
        Vector3 s = tr.localScale();
        ContentValue<Vector3>::read(v, s);
        tr.setLocalScale(s);
      } else {
        v.reject("unknown key " + inQuotes(key) + " of a transform (position, rotation, scale)");
      }
    }
  }

  void rect(ValueReader& in, SceneObject& obj) {
    if (!in.object("a rect {\"anchorMin\", \"anchorMax\", \"pivot\", \"position\", \"size\"}")) return;
    UiRect& r = obj.makeRect();
    for (std::size_t i = 0; i < in.size(); ++i) {
      std::string_view key = in.keyAt(i);
      ValueReader v = in.memberAt(i);
      Vector2* target = key == "anchorMin"   ? &r.anchorMin
                        : key == "anchorMax" ? &r.anchorMax
                        : key == "pivot"     ? &r.pivot
                        : key == "position"  ? &r.anchoredPosition
                        : key == "size"      ? &r.sizeDelta
                                             : nullptr;
      if (!target) {
        v.reject("unknown key " + inQuotes(key) + " of a rect (anchorMin, anchorMax, pivot, position, size)");
        continue;
      }
      ContentValue<Vector2>::read(v, *target);
    }
  }

  void component(ValueReader& in, SceneObject& obj, std::vector<Component*>* changed) {
    if (!in.object("a component {\"type\": \"TypeName\", fields...}")) return;
    ValueReader typeIn = in.member("type");
    auto name = typeIn.string("the component's type name");
    if (!name) return;
    const ComponentType* type = ComponentTypes::find(*name);
    if (!type || !type->isComponent()) {
      typeIn.reject("unknown component type " + inQuotes(*name));
      return;
    }
    Component* c = nullptr;
    if (changed) {
      // A copy of a template: the first component of exactly this type not changed yet.
      for (const auto& existing : obj.components()) {
        if (ComponentTypes::of(*existing) == type &&
            std::find(changed->begin(), changed->end(), existing.get()) == changed->end()) {
          c = existing.get();
          changed->push_back(c);
          break;
        }
      }
    }
    if (!c) {
      if (!type->creatable()) {
        typeIn.reject(*name + " cannot be added from content on its own");
        return;
      }
      c = &obj.addComponent(type->create());
      if (changed) changed->push_back(c);
    }
    detail::readFields(in, *type, type->self(*c), "type");
  }
};

using ReferenceSet = std::set<ContentFile::Reference>;

// The references an object's own members name, each once.
void directReferences(const ContentDocument& doc, const ContentNode& n, ReferenceSet& seen,
                      std::vector<ContentFile::Reference>& out) {
  using Kind = ContentFile::Reference::Kind;
  static const std::pair<std::string_view, Kind> kinds[] = {
      {"template", Kind::Template}, {"sprite", Kind::Sprite},     {"sprites", Kind::Sprites},
      {"clip", Kind::Clip},         {"material", Kind::Material}, {"font", Kind::Font},
  };
  if (n.kind != ContentNode::Kind::Object) return;
  const ContentMember* parts = doc.parts(n);
  for (std::uint32_t i = 0; i < n.size; ++i) {
    if (parts[i].value.kind != ContentNode::Kind::String) continue;
    for (const auto& [key, kind] : kinds) {
      if (doc.key(parts[i]) != key) continue;
      ContentFile::Reference r{kind, std::string(doc.string(parts[i].value))};
      if (seen.insert(r).second) out.push_back(std::move(r));
    }
  }
}

// Every reference in a value's tree, each once, in file order: an object's own before those of its
// parts. A flat walk, so nesting costs no stack.
void collectReferences(const ContentDocument& doc, const ContentNode& from, ReferenceSet& seen,
                       std::vector<ContentFile::Reference>& out) {
  std::vector<const ContentNode*> todo{&from};
  while (!todo.empty()) {
    const ContentNode* n = todo.back();
    todo.pop_back();
    if (n->kind != ContentNode::Kind::Array && n->kind != ContentNode::Kind::Object) continue;
    const ContentMember* parts = doc.parts(*n);
    for (std::uint32_t i = n->size; i-- > 0;) todo.push_back(&parts[i].value);
    directReferences(doc, *n, seen, out);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ContentFile

struct ContentFile::Impl {
  std::string name;
  std::string rootName;
  ContentDocument doc;
  bool valid = false;
  std::vector<Reference> references;
  mutable std::set<std::string> reported;
};

ContentFile::ContentFile() : impl_(std::make_unique<Impl>()) {}
ContentFile::~ContentFile() = default;

const std::string& ContentFile::name() const { return impl_->name; }
bool ContentFile::valid() const { return impl_->valid; }
const std::vector<ContentFile::Reference>& ContentFile::references() const { return impl_->references; }

std::vector<std::unique_ptr<SceneObject>> ContentFile::buildScene() const {
  std::vector<std::unique_ptr<SceneObject>> roots;
  if (!impl_->valid) return roots;
  BudgetedBuild budget(impl_->name);
  ContentContext ctx(impl_->name, &impl_->reported);
  ValueReader in(impl_->doc, impl_->doc.root(), ctx, ContentPlace{});
  if (!in.object("a scene {\"objects\": [...]}")) return roots;
  for (auto key : in.keys())
    if (key != "objects") in.member(key).reject("unknown key " + inQuotes(key) + " (a scene has \"objects\")");
  if (!in.has("objects")) {
    in.reject("a scene needs \"objects\": [...]");
    return roots;
  }
  ValueReader objects = in.member("objects");
  if (!objects.array("a list of root objects")) return roots;
  Builder b;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    ValueReader o = objects.element(i);
    if (auto obj = b.object(o, 0)) roots.push_back(std::move(obj));
  }
  std::vector<SceneObject*> raw;
  for (auto& r : roots) raw.push_back(r.get());
  ctx.resolve(raw, false);
  return roots;
}

std::unique_ptr<SceneObject> ContentFile::buildTemplate() const {
  if (!impl_->valid) return nullptr;
  BudgetedBuild budget(impl_->name);
  auto& stack = buildingTemplates();
  stack.push_back(this);
  struct Pop {
    std::vector<const ContentFile*>& s;
    ~Pop() { s.pop_back(); }
  } pop{stack};
  ContentContext ctx(impl_->name, &impl_->reported);
  ValueReader in(impl_->doc, impl_->doc.root(), ctx, ContentPlace{});
  Builder b;
  auto root = b.object(in, 0);
  if (!root) return nullptr;
  if (!in.has("name") && !in.has("template")) root->setName(impl_->rootName);
  ctx.resolve({root.get()}, true);
  return root;
}

// ---------------------------------------------------------------------------------------------
// Content

namespace {

struct ContentState {
  std::map<std::string, std::shared_ptr<const ContentFile>> files;
  std::map<std::string, std::shared_ptr<SceneSource>> scenes;
};

ContentState& contentState() {
  static ContentState s;
  return s;
}

std::string cacheKey(const fs::path& file) { return file.lexically_normal().string(); }

std::shared_ptr<const ContentFile> cachedFile(const fs::path& file) {
  auto& files = contentState().files;
  auto it = files.find(cacheKey(file));
  return it == files.end() ? nullptr : it->second;
}

// Keeps a parsed file, unless the same file was parsed and kept meanwhile: then that one.
std::shared_ptr<const ContentFile> keepFile(const fs::path& file, std::shared_ptr<const ContentFile> parsed) {
  return contentState().files.emplace(cacheKey(file), std::move(parsed)).first->second;
}

// The text of a file; nothing, with a warning, when it cannot be read.
std::optional<std::string> readText(const fs::path& file, const std::string& name) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) {
    Log::warning(name + ": cannot be read");
    return std::nullopt;
  }
  // In one read where the size is known: a scene of a few MB, byte by byte, would take a frame.
  std::string text;
  if (auto size = in.tellg(); size > 0 && in.seekg(0)) {
    text.resize(std::size_t(size));
    in.read(text.data(), size);
    text.resize(std::size_t(in.gcount()));
    if (in || in.eof()) return text;
    in.clear();
    in.seekg(0);
    text.clear();
  } else {
    in.clear();
    in.seekg(0);
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return text;
}

// Reads a scene file, parses a slice of it a step and then loads, a few per step, what it names,
// so that an asynchronous load shows real progress, no frame parses the whole file and the scene's
// first frame does not stall on loading pictures.
class ContentSceneSource : public SceneSource {
 public:
  static constexpr std::size_t kPerStep = 4;
  static constexpr std::size_t kSliceBytes = 256 * 1024;

  ContentSceneSource(std::string name, fs::path file) : name_(std::move(name)), path_(std::move(file)) {}

  float prepare() override {
    if (ready_) return 1.f;
    if (!file_) {
      if (!parse_) {
        std::string name = "scenes/" + name_ + ".json";
        file_ = cachedFile(path_);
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
        file_ = keepFile(path_, parse_->file());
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
      file_ = Content::read(path_, "scenes/" + name_ + ".json");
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
        if (auto t = Resources::templateFile(r.path, problem)) add(t->references());
        break;
      case Kind::Sprite:
        Resources::findSprite(r.path, problem);
        break;
      case Kind::Sprites:
        Resources::findSprites(r.path, problem);
        break;
      case Kind::Clip:
        Resources::findClip(r.path, problem);
        break;
      case Kind::Material:
        Resources::findMaterial(r.path, problem);
        break;
      case Kind::Font:
        Resources::findFont(r.path, problem);
        break;
    }
  }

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

std::string parseMessage(const std::exception& e) {
  // Drop the library's "[json.exception.parse_error.101] " prefix: the rest says where and what.
  std::string what = e.what();
  if (what.rfind("[json.exception.", 0) == 0) {
    auto close = what.find("] ");
    if (close != std::string::npos) what.erase(0, close + 2);
  }
  return what;
}

}  // namespace

// Builds a ContentDocument from the parser's events. Parts are collected on a stack while their
// container is open and moved into the document, all together, when it closes.
struct ContentSax {
  ContentDocument& doc;
  std::string error;
  std::vector<ContentMember> stack;
  std::vector<std::size_t> open;  // stack index of each open container's first part
  std::uint32_t keyOffset = 0;
  std::uint32_t keyLength = 0;

  // Offsets are 32 bits; a content file near 4 GB is refused rather than misread.
  static constexpr std::size_t kLimit = 0xFFFFFFF0u;

  bool text(std::string_view s, std::uint32_t& offset) {
    if (doc.chars_.size() + s.size() > kLimit) return tooBig();
    offset = std::uint32_t(doc.chars_.size());
    doc.chars_.insert(doc.chars_.end(), s.begin(), s.end());
    return true;
  }
  bool tooBig() {
    error = "the file is too large";
    return false;
  }
  bool push(const ContentNode& n) {
    stack.push_back({keyOffset, keyLength, n});
    keyOffset = keyLength = 0;
    return true;
  }
  bool null() { return push(ContentNode{}); }
  bool boolean(bool v) {
    ContentNode n;
    n.kind = ContentNode::Kind::Bool;
    n.boolean = v;
    return push(n);
  }
  bool number_integer(long long v) {
    ContentNode n;
    n.kind = ContentNode::Kind::Integer;
    n.integer = v;
    return push(n);
  }
  bool number_unsigned(unsigned long long v) {
    ContentNode n;
    if (v <= (unsigned long long)std::numeric_limits<long long>::max()) {
      n.kind = ContentNode::Kind::Integer;
      n.integer = (long long)v;
    } else {
      n.kind = ContentNode::Kind::Unsigned;
      n.unsignedInteger = v;
    }
    return push(n);
  }
  bool number_float(double v, const std::string&) {
    ContentNode n;
    n.kind = ContentNode::Kind::Float;
    n.number = v;
    return push(n);
  }
  bool string(std::string& s) {
    ContentNode n;
    n.kind = ContentNode::Kind::String;
    if (!text(s, n.offset)) return false;
    n.size = std::uint32_t(s.size());
    return push(n);
  }
  bool binary(nlohmann::json::binary_t&) { return false; }
  bool key(std::string& k) {
    if (!text(k, keyOffset)) return false;
    keyLength = std::uint32_t(k.size());
    return true;
  }
  bool start(ContentNode::Kind kind) {
    ContentNode n;
    n.kind = kind;
    push(n);
    open.push_back(stack.size());
    return true;
  }
  bool start_object(std::size_t) { return start(ContentNode::Kind::Object); }
  bool start_array(std::size_t) { return start(ContentNode::Kind::Array); }
  bool end() {
    std::size_t first = open.back();
    open.pop_back();
    std::size_t count = stack.size() - first;
    if (doc.parts_.size() + count > kLimit) return tooBig();
    ContentNode& container = stack[first - 1].value;
    container.offset = std::uint32_t(doc.parts_.size());
    container.size = std::uint32_t(count);
    doc.parts_.insert(doc.parts_.end(), stack.begin() + std::ptrdiff_t(first), stack.end());
    stack.resize(first);
    return true;
  }
  bool end_object() { return end(); }
  bool end_array() { return end(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) {
    error = parseMessage(e);
    return false;
  }
};

namespace {

// The JSON library takes a NUL byte for the end of the text, so a file with one would be read only
// up to it, and a slice of it differently from the whole: such a file is malformed as it stands.
std::optional<std::string> nulByteError(std::string_view text) {
  std::size_t at = text.find('\0');
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t line = 1 + std::size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
  std::size_t lineStart = text.rfind('\n', at);
  std::size_t column = lineStart == std::string_view::npos ? at + 1 : at - lineStart;
  return "parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
         ": a NUL byte, which a content file may not hold";
}

}  // namespace

bool ContentDocument::parse(std::string_view text, std::string& error) {
  chars_.clear();
  parts_.clear();
  root_ = {};
  if (auto nul = nulByteError(text)) {
    error = std::move(*nul);
    return false;
  }
  ContentSax sax{*this, {}, {}, {}};
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
  if (!ok || sax.stack.size() != 1) {
    error = sax.error.empty() ? "not a JSON value" : sax.error;
    chars_.clear();
    parts_.clear();
    return false;
  }
  root_ = sax.stack[0].value;
  chars_.shrink_to_fit();
  parts_.shrink_to_fit();
  return true;
}

const ContentMember* ContentDocument::parts(const ContentNode& n) const {
  if (n.kind != ContentNode::Kind::Array && n.kind != ContentNode::Kind::Object) return nullptr;
  return parts_.data() + n.offset;
}

const ContentNode* ContentDocument::find(const ContentNode& object, std::string_view key) const {
  if (object.kind != ContentNode::Kind::Object) return nullptr;
  const ContentMember* p = parts_.data() + object.offset;
  for (std::uint32_t i = object.size; i-- > 0;)
    if (this->key(p[i]) == key) return &p[i].value;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// ContentParse

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What the outline scan looks for in a byte: quotes, backslashes, brackets and what ends a number.
enum : std::uint8_t { kPlain = 0, kQuote = 1, kEscape = 2, kOpen = 4, kClose = 8, kValueEnd = 16 };

constexpr std::array<std::uint8_t, 256> kByteKinds = [] {
  std::array<std::uint8_t, 256> k{};
  k['"'] = kQuote;
  k['\\'] = kEscape;
  k['{'] = k['['] = kOpen;
  k['}'] = k[']'] = kClose | kValueEnd;
  k[','] = k[' '] = k['\t'] = k['\n'] = k['\r'] = kValueEnd;
  return k;
}();

std::uint8_t kindOf(char c) { return kByteKinds[static_cast<unsigned char>(c)]; }

// Just past the closing quote of the string whose opening quote is at `i`; kNone if it never closes.
std::size_t stringEnd(std::string_view t, std::size_t i) {
  for (std::size_t j = i + 1; j < t.size(); ++j) {
    std::uint8_t k = kindOf(t[j]);
    if (k == kQuote) return j + 1;
    if (k == kEscape) ++j;  // whatever is escaped, a quote included
  }
  return kNone;
}

// Just past the value that starts at `i`, found by its quotes and brackets alone; kNone when it
// cannot be a value. Parsing the piece then checks everything else.
std::size_t valueEnd(std::string_view t, std::size_t i) {
  if (i >= t.size()) return kNone;
  char c = t[i];
  if (c == '"') return stringEnd(t, i);
  if (c == '{' || c == '[') {
    std::size_t depth = 0;
    for (std::size_t j = i; j < t.size(); ++j) {
      std::uint8_t k = kindOf(t[j]);
      if (k == kQuote) {
        j = stringEnd(t, j);
        if (j == kNone) return kNone;
        --j;  // at the closing quote
      } else if (k & kOpen) {
        ++depth;
      } else if ((k & kClose) && --depth == 0) {
        return j + 1;
      }
    }
    return kNone;
  }
  // A number, true, false or null runs up to what may follow a value.
  if (c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' || c == 'n') {
    std::size_t j = i;
    while (j < t.size() && !(kindOf(t[j]) & kValueEnd)) ++j;
    return j;
  }
  return kNone;
}

}  // namespace

ContentParse::ContentParse(std::string name, std::string text, std::string rootName)
    : name_(std::move(name)), text_(std::move(text)), rootName_(std::move(rootName)) {}

ContentParse::~ContentParse() = default;

float ContentParse::parsed() const {
  if (file_) return 1.f;
  return text_.empty() ? 0.f : float(double(pos_) / double(text_.size()));
}

bool ContentParse::step(std::size_t budget) {
  std::size_t from = pos_;
  while (!file_) {
    if (!advance()) {
      fallBack();
      break;
    }
    if (pos_ - from >= budget) break;
  }
  return done();
}

// One piece of the outline: a key, a member's value or a list's element, or a bracket or comma.
// False where the text is not the outline of an object of members; the whole parse then finds out
// what it is.
bool ContentParse::advance() {
  std::string_view t = text_;
  auto skipSpace = [&] {
    while (pos_ < t.size() && isSpace(t[pos_])) ++pos_;
  };
  auto take = [&](char c) {
    skipSpace();
    if (pos_ >= t.size() || t[pos_] != c) return false;
    ++pos_;
    skipSpace();
    return true;
  };
  auto at = [&](char c) { return pos_ < t.size() && t[pos_] == c; };
  switch (at_) {
    case At::Start:
      // The parser passes over a byte order mark at the very start of a file, and only there.
      if (t.starts_with("\xEF\xBB\xBF")) pos_ = 3;
      if (!take('{')) return false;
      at_ = take('}') ? At::End : At::Key;
      return true;
    case At::Key: {
      if (!at('"')) return false;
      std::size_t end = stringEnd(t, pos_);
      ContentMember key;
      if (end == kNone || !piece(end, key)) return false;
      key_ = {key.value.offset, key.value.size, {}};  // the parsed string is the key's text
      at_ = At::Colon;
      return true;
    }
    case At::Colon:
      if (!take(':')) return false;
      elements_.clear();
      if (!take('[')) {
        at_ = At::Value;
      } else {
        at_ = at(']') ? At::AfterElement : At::Element;
      }
      return true;
    case At::Value: {
      std::size_t end = valueEnd(t, pos_);
      ContentMember value;
      if (end == kNone || !piece(end, value)) return false;
      collectReferences(doc_, value.value, seen_, references_);
      members_.push_back({key_.keyOffset, key_.keyLength, value.value});
      at_ = At::AfterMember;
      return true;
    }
    case At::Element: {
      std::size_t end = valueEnd(t, pos_);
      ContentMember element;
      if (end == kNone || !piece(end, element)) return false;
      collectReferences(doc_, element.value, seen_, references_);
      elements_.push_back(element);
      if (take(',')) return true;
      at_ = At::AfterElement;
      return true;
    }
    case At::AfterElement: {
      if (!take(']')) return false;
      // The list's elements become its parts, in order, as a whole parse would place them.
      if (doc_.parts_.size() + elements_.size() > ContentSax::kLimit) return false;
      ContentNode list;
      list.kind = ContentNode::Kind::Array;
      list.offset = std::uint32_t(doc_.parts_.size());
      list.size = std::uint32_t(elements_.size());
      doc_.parts_.insert(doc_.parts_.end(), elements_.begin(), elements_.end());
      elements_.clear();
      members_.push_back({key_.keyOffset, key_.keyLength, list});
      at_ = At::AfterMember;
      return true;
    }
    case At::AfterMember:
      if (take(',')) {
        at_ = At::Key;
        return true;
      }
      if (!take('}')) return false;
      at_ = At::End;
      return true;
    case At::End:
      skipSpace();
      if (pos_ != t.size()) return false;
      if (doc_.parts_.size() + members_.size() > ContentSax::kLimit) return false;
      finish();
      return true;
  }
  return false;
}

// Parses text_[pos_, end) as one value into the document and moves past it.
bool ContentParse::piece(std::size_t end, ContentMember& out) {
  // The whole parse says where the NUL byte is.
  if (std::string_view(text_).substr(pos_, end - pos_).find('\0') != std::string_view::npos) return false;
  ContentSax sax{doc_, {}, {}, {}};
  bool ok = nlohmann::json::sax_parse(text_.begin() + std::ptrdiff_t(pos_), text_.begin() + std::ptrdiff_t(end), &sax);
  if (!ok || sax.stack.size() != 1) return false;
  out = sax.stack[0];
  pos_ = end;
  return true;
}

void ContentParse::finish() {
  ContentNode root;
  root.kind = ContentNode::Kind::Object;
  root.offset = std::uint32_t(doc_.parts_.size());
  root.size = std::uint32_t(members_.size());
  doc_.parts_.insert(doc_.parts_.end(), members_.begin(), members_.end());
  doc_.root_ = root;
  doc_.chars_.shrink_to_fit();
  doc_.parts_.shrink_to_fit();

  auto file = std::shared_ptr<ContentFile>(new ContentFile());
  ContentFile::Impl& impl = *file->impl_;
  impl.name = name_;
  impl.rootName = rootName_;
  impl.doc = std::move(doc_);
  impl.valid = true;
  // A walk of the whole file meets the root's own references before those of its members.
  ReferenceSet seen;
  directReferences(impl.doc, impl.doc.root(), seen, impl.references);
  for (auto& r : references_)
    if (seen.insert(r).second) impl.references.push_back(std::move(r));
  references_ = impl.references;
  file_ = std::move(file);
  members_ = {};
  elements_ = {};
  text_ = {};
}

// Text that is not an object of members, or not JSON: parsed in one piece, which says what it is and
// where it broke exactly as an immediate load does.
void ContentParse::fallBack() {
  file_ = Content::parse(name_, text_, rootName_);
  references_ = file_->references();
  doc_ = {};
  members_ = {};
  elements_ = {};
  text_ = {};
}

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

std::shared_ptr<const ContentFile> Content::read(const fs::path& file, std::string name, std::string rootName) {
  if (auto kept = cachedFile(file)) return kept;
  auto text = readText(file, name);
  if (!text) return nullptr;
  return keepFile(file, parse(std::move(name), *text, std::move(rootName)));
}

std::shared_ptr<SceneSource> Content::sceneSource(const std::string& name) {
  auto& scenes = contentState().scenes;
  if (auto it = scenes.find(name); it != scenes.end()) return it->second;
  if (!ResourcePath::valid(name) || name == "index") return nullptr;
  fs::path file = Resources::locate(fs::path("scenes") / (name + ".json"));
  if (file.empty()) return nullptr;
  auto source = std::make_shared<ContentSceneSource>(name, file);
  scenes.emplace(name, source);
  return source;
}

std::vector<std::string> Content::sceneOrder() {
  std::vector<std::string> order;
  fs::path file = Resources::locate("scenes/index.json");
  if (file.empty()) return order;
  const std::string name = "scenes/index.json";
  auto parsed = read(file, name);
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
    } else if (!sceneSource(*s)) {
      el.reject("no scene file scenes/" + *s + ".json");
    } else {
      order.push_back(std::move(*s));
    }
  }
  return order;
}

void Content::install(Engine& engine, std::vector<fs::path> roots) {
  Resources::setRoots(std::move(roots));
  contentState().scenes.clear();
  for (const auto& fault : ComponentTypes::check()) Log::error("Component descriptions: " + fault);
  engine.scenes().setFinder([](const std::string& name) { return Content::sceneSource(name); });
  engine.scenes().setOrder(sceneOrder());
}

void Content::clearCache() {
  contentState().files.clear();
  contentState().scenes.clear();
}

}  // namespace bw
