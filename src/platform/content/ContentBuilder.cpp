#include "platform/content/ContentBuilder.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/content/Content.h"
#include "platform/content/ContentFile.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/json/ContentText.h"
#include "platform/scene/SceneObject.h"

namespace bw {

namespace {

// Object trees deeper than this are refused rather than risking the stack on a hostile file.
constexpr int kMaxDepth = 64;
// Templates placed inside templates, at most this deep (a template that contains itself stops here too).
constexpr std::size_t kMaxTemplateNesting = 16;

// Objects one build of a file may make, its templates' objects included: templates that copy each
// other a few times over multiply, and eight levels of six copies would be 1.7 million objects.
constexpr std::size_t kMaxObjectsPerBuild = 100000;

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
    const std::vector<bool> repeated = in.repeatedLater();
    for (std::size_t i = 0; i < in.size(); ++i) {
      std::string_view key = in.keyAt(i);
      ValueReader v = in.memberAt(i);
      if (repeated[i]) {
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
        if (v.isString()) {
          std::string problem;
          if (auto n = Content::layerNumber(Resources::of(v.context()), v.document().string(v.node()), problem)) {
            obj->setLayer(*n);
          } else {
            v.reject(problem);
          }
          continue;
        }
        auto n = v.integer("a layer name or number 0..31");
        if (n && (*n < 0 || *n > 31)) {
          v.fail("a layer name or number 0..31");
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
        for (std::size_t j = 0; j < v.size(); ++j) {
          ValueReader c = v.element(j);
          component(c, *obj, instance ? &changed : nullptr);
        }
      } else if (key == "children") {
        if (!v.array("a list of child objects")) continue;
        for (std::size_t j = 0; j < v.size(); ++j) {
          ValueReader c = v.element(j);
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
    auto file = Resources::of(in.context()).templateFile(*path, problem);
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
      // A copy of a template: the first component of exactly this type not changed yet. Failing
      // that, the first one derived from it: a scene sets a villager's moving fields by the moving
      // actor's name, and that entry and one by the villager's own name change the same behaviour.
      for (const auto& existing : obj.components())
        if (ComponentTypes::of(*existing) == type &&
            std::find(changed->begin(), changed->end(), existing.get()) == changed->end()) {
          c = existing.get();
          changed->push_back(c);
          break;
        }
      if (!c)
        for (const auto& existing : obj.components())
          if (ComponentTypes::of(*existing) != type && type->self(*existing)) {
            c = existing.get();
            break;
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

}  // namespace

BudgetedBuild::BudgetedBuild(const std::string& file) {
  BuildBudget& b = buildBudget();
  if (b.builds == 0) b = BuildBudget{file};
  ++b.builds;
}

BudgetedBuild::~BudgetedBuild() { --buildBudget().builds; }

TemplateBuild::TemplateBuild(const ContentFile* file) { buildingTemplates().push_back(file); }

TemplateBuild::~TemplateBuild() { buildingTemplates().pop_back(); }

std::unique_ptr<SceneObject> buildObject(ValueReader& in) { return Builder().object(in, 0); }

}  // namespace bw
