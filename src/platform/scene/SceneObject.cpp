/*
 * Edits a tree in which parents own their children through unique_ptr lists and children point
 * back with a raw link. To move an object, its owning pointer is taken out of one list, the object
 * is relinked, and the pointer goes into another list. The host is then told: a joining tree is
 * attached first and activated after, and a change of activity is reported when it alters the
 * state over the whole chain of parents.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/io/Log.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneHost.h"

namespace bw {

SceneObject::SceneObject(std::string name) : name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
  // Children first, then components, so nothing outlives what it was attached to.
  children_.clear();
  // Members would otherwise go in reverse order of declaration, components before children.
  components_.clear();
}

UiRect& SceneObject::makeRect() {
  if (!rect_) rect_ = std::make_unique<UiRect>();
  return *rect_;
}

bool SceneObject::isActiveInTree() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->ownActive_) return false;
  return true;
}

bool SceneObject::isDestroying() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o->destroying_) return true;
  return false;
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void SceneObject::setActive(bool active) {
  if (ownActive_ == active) return;
  // Read before the flag changes, since propagateActivation reports the difference between the two
  // states: under an inactive parent both are false and the host hears nothing.
  bool was = isActiveInTree();
  ownActive_ = active;
  propagateActivation(was);
}

void SceneObject::propagateActivation(bool wasActive) {
  bool now = isActiveInTree();
  if (!host_ || now == wasActive) return;
  if (now) {
    host_->objectActivated(*this);
  } else {
    host_->objectDeactivated(*this);
  }
}

bool SceneObject::isChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  if (newParent == this || (newParent && newParent->isChildOf(this))) {
    Log::warning("\"" + name_ + "\" cannot be placed under itself or its own child");
    return;
  }
  if (!parent_ && !host_) {
    // Whoever holds a detached tree owns its root; it goes into a scene through adopt or addChild.
    Log::warning("\"" + name_ + "\" is the root of a tree that is not in a scene and cannot be moved");
    return;
  }
  // A branch of a detached tree has no host yet and takes the new parent's. With neither, it can
  // still move between detached parents, but not become a root.
  SceneHost* host = host_ ? host_ : (newParent ? newParent->host_ : nullptr);
  if (!host && !newParent) {
    Log::warning("\"" + name_ + "\" is not in a scene and cannot become a root object");
    return;
  }
  // Taken before relinking, which drops the kept world values and leaves them to be derived from
  // the new parent.
  Vector3 pos = transform_.position();
  Quaternion rot = transform_.rotation();
  Vector3 scale = transform_.worldScale();
  bool was = isActiveInTree();

  std::unique_ptr<SceneObject> self;
  if (parent_) {
    auto& list = parent_->children_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == this; });
    // Ownership is taken before the slot is erased, or erasing it would delete this object.
    self = std::move(*it);
    list.erase(it);
  } else {
    self = host->detach(*this);
    if (!self) {
      // A root of a scene being unloaded is no longer in any list.
      Log::warning("\"" + name_ + "\" is not in the scene any more and cannot be moved");
      return;
    }
  }
  keepAcrossScenes_ = false;
  setParentLink(newParent);
  if (newParent) {
    newParent->children_.push_back(std::move(self));
  } else {
    host->addRoot(std::move(self));
  }

  if (keepWorld) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
    Vector3 parentScale = newParent ? newParent->transform_.worldScale() : Vector3::one();
    auto safe = [](float v) { return v == 0.f ? 1.f : v; };
    // World scale 6 under a parent of 3 gives local scale 2; a parent scale of 0 divides by 1
    // instead.
    transform_.setLocalScale(
        {scale.x / safe(parentScale.x), scale.y / safe(parentScale.y), scale.z / safe(parentScale.z)});
  }
  if (!host_ && host) {
    // A detached tree joins the scene: it is created like an instantiated one.
    host->attachTree(*this);
    // Called directly, because an object active both in its detached tree and here shows no change
    // for propagateActivation to report.
    if (isActiveInTree()) host->objectActivated(*this);
    return;
  }
  propagateActivation(was);
}

int SceneObject::siblingIndex() const {
  if (!parent_) {
    if (!host_) return 0;
    auto& list = host_->rootListOf(*this);
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].get() == this) return int(i);
    return 0;
  }
  for (std::size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return int(i);
  return 0;
}

void SceneObject::setSiblingIndex(int index) {
  std::vector<std::unique_ptr<SceneObject>>* list =
      parent_ ? &parent_->children_ : (host_ ? &host_->rootListOf(*this) : nullptr);
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](auto& c) { return c.get() == this; });
  if (it == list->end()) return;
  auto self = std::move(*it);
  list->erase(it);
  // The index counts places in the list without this object: in A B C D, moving A to 2 gives B C A
  // D, and 9 is clamped to 3, the end.
  index = std::clamp(index, 0, int(list->size()));
  list->insert(list->begin() + index, std::move(self));
}

SceneObject& SceneObject::addChild(std::unique_ptr<SceneObject> child) {
  SceneObject& c = *child;
  if (c.parent_ || c.host_)
    throw std::logic_error("addChild takes a detached tree; move placed objects with setParent");
  c.setParentLink(this);
  children_.push_back(std::move(child));
  if (host_) {
    host_->attachTree(c);
    if (c.isActiveInTree()) host_->objectActivated(c);
  }
  return c;
}

// Takes one path part per level: "a/b" looks for a here, then b under it. The first child with a
// matching name is final; a later sibling of the same name is not tried.
SceneObject* SceneObject::findChild(const std::string& path) const {
  const SceneObject* at = this;
  std::size_t start = 0;
  while (at && start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const SceneObject* next = nullptr;
    for (auto& c : at->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    at = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<SceneObject*>(at == this ? nullptr : at);
}

Component& SceneObject::attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  // Set before the host is told, so that it receives a component that already knows its object.
  ref.owner_ = this;
  components_.push_back(std::move(c));
  if (host_) host_->componentAttached(ref);
  return ref;
}

}  // namespace bw
