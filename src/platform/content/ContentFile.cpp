/*
 * Turns a parsed content document into live scene objects, and lists the resources it names so
 * that they can be looked up without building anything. Scene and template builds follow the same
 * path: a budget guard, a context that collects references, a reader on the document's root,
 * buildObject for the trees, and resolve once those trees exist. A template that copies another
 * comes back into buildTemplate through buildObject, so the inner copy has its references resolved
 * before the outer tree does. The document is only read here, while the root tag is worked out on
 * first request and kept.
 */
#include "platform/content/ContentFile.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/content/ContentBuilder.h"
#include "platform/content/ContentFileImpl.h"
#include "platform/describe/ContentContext.h"
#include "platform/describe/ValueReader.h"
#include "platform/json/ContentText.h"

namespace bw {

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
    // Only string values name a resource, so a key such as "template" holding an object or a
    // number adds nothing here.
    if (parts[i].value.kind != ContentNode::Kind::String) continue;
    for (const auto& [key, kind] : kinds) {
      if (doc.key(parts[i]) != key) continue;
      ContentFile::Reference r{kind, std::string(doc.string(parts[i].value))};
      // A resource named twice is listed once, at its first place.
      if (seen.insert(r).second) out.push_back(std::move(r));
    }
  }
}

// A flat walk, so nesting costs no stack.
void collectReferences(const ContentDocument& doc, const ContentNode& from, ReferenceSet& seen,
                       std::vector<ContentFile::Reference>& out) {
  std::vector<const ContentNode*> todo{&from};
  while (!todo.empty()) {
    const ContentNode* n = todo.back();
    todo.pop_back();
    if (n->kind != ContentNode::Kind::Array && n->kind != ContentNode::Kind::Object) continue;
    const ContentMember* parts = doc.parts(*n);
    // Pushed last to first, so the parts come off the stack in file order; an object's own
    // references are listed before those nested in it.
    for (std::uint32_t i = n->size; i-- > 0;) todo.push_back(&parts[i].value);
    directReferences(doc, *n, seen, out);
  }
}

ContentFile::ContentFile() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as unique_ptr needs to delete it.
ContentFile::~ContentFile() = default;

const std::string& ContentFile::name() const { return impl_->name; }
bool ContentFile::valid() const { return impl_->valid; }
std::string ContentFile::templateTag() const {
  if (impl_->rootTag) return *impl_->rootTag;
  const ContentNode& root = impl_->doc.root();
  const ContentNode* tag = impl_->valid ? impl_->doc.find(root, "tag") : nullptr;
  if (tag && tag->kind == ContentNode::Kind::String) {
    impl_->rootTag = std::string(impl_->doc.string(*tag));
  } else {
    // The root's tag may come from the template it copies, so only a build can tell. A failed
    // build is remembered as an empty tag and not tried again.
    std::unique_ptr<SceneObject> copy = buildTemplate();
    impl_->rootTag = copy ? copy->tag() : std::string();
  }
  return *impl_->rootTag;
}

bool ContentFile::isScene() const {
  if (!impl_->valid || impl_->doc.root().kind != ContentNode::Kind::Object) return false;
  const ContentNode* objects = impl_->doc.find(impl_->doc.root(), "objects");
  return objects && objects->kind == ContentNode::Kind::Array;
}
const std::vector<ContentFile::Reference>& ContentFile::references() const { return impl_->references; }

std::vector<std::unique_ptr<SceneObject>> ContentFile::buildScene() const {
  std::vector<std::unique_ptr<SceneObject>> roots;
  if (!impl_->valid) return roots;
  BudgetedBuild budget(impl_->name);
  ContentContext ctx(impl_->name, &impl_->reported);
  ctx.setResources(impl_->resources);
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
  for (std::size_t i = 0; i < objects.size(); ++i) {
    ValueReader o = objects.element(i);
    if (auto obj = buildObject(o)) roots.push_back(std::move(obj));
  }
  std::vector<SceneObject*> raw;
  for (auto& r : roots) raw.push_back(r.get());
  // Resolved after the last root is built, so an object can refer to one further down the list.
  ctx.resolve(raw, false);
  return roots;
}

std::unique_ptr<SceneObject> ContentFile::buildTemplate() const {
  if (!impl_->valid) return nullptr;
  BudgetedBuild budget(impl_->name);
  TemplateBuild building(this);
  ContentContext ctx(impl_->name, &impl_->reported);
  ctx.setResources(impl_->resources);
  ValueReader in(impl_->doc, impl_->doc.root(), ctx, ContentPlace{});
  auto root = buildObject(in);
  if (!root) return nullptr;
  // A root that copies a template keeps the name that copy brought. A "name" of the wrong kind
  // still counts as given, leaving "Object".
  if (!in.has("name") && !in.has("template")) root->setName(impl_->rootName);
  ctx.resolve({root.get()}, true);
  return root;
}

}  // namespace bw
