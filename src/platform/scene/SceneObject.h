#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/scene/UiRect.h"

namespace bw {

class Engine;
class SceneHost;

// A node of the scene tree: named, tagged, layered, with a transform, ordered children and
// components. Objects are owned by their parent (or by the scene, for roots).
class SceneObject : public Object {
 public:
  explicit SceneObject(std::string name = "Object");
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool hasTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  // UI objects carry a rectangle; null for world objects.
  UiRect* rect() { return rect_.get(); }
  const UiRect* rect() const { return rect_.get(); }
  UiRect& makeRect();

  // Own flag, and own flag of every ancestor.
  bool isActive() const { return ownActive_; }
  bool isActiveInTree() const;
  void setActive(bool active);

  // True from the moment destruction was asked for until the object is gone at the end of the frame.
  bool isDestroying() const;

  SceneObject* parent() const { return parent_; }
  SceneObject* root();
  std::size_t childCount() const { return children_.size(); }
  SceneObject* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  // Moves this object under `newParent` (null: to the scene's roots). With keepWorld the world
  // position, rotation and scale stay as they were.
  void setParent(SceneObject* newParent, bool keepWorld = true);
  int siblingIndex() const;
  void setSiblingIndex(int index);
  // Adds a child while building a tree; in a scene the child is placed and created at once.
  SceneObject& addChild(std::unique_ptr<SceneObject> child);
  SceneObject& addChild(std::string name) { return addChild(std::make_unique<SceneObject>(std::move(name))); }
  // A child by name, or a path of names separated by '/'; inactive children count.
  SceneObject* findChild(const std::string& path) const;
  bool isChildOf(const SceneObject* ancestor) const;

  // Adds a component of type T, constructed with args.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  Component& addComponent(std::unique_ptr<Component> c) { return attach(std::move(c)); }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* component() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroying()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> componentsOf() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroying()) out.push_back(t);
    return out;
  }
  // This object and its subtree in depth-first pre-order; inactive objects only when asked.
  template <class T>
  T* findInSubtree(bool includeInactive = false) const {
    T* found = nullptr;
    visit(includeInactive, [&](const SceneObject& o) {
      if (!found) found = o.component<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> findAllInSubtree(bool includeInactive = false) const {
    std::vector<T*> out;
    visit(includeInactive, [&](const SceneObject& o) {
      for (T* t : o.componentsOf<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // This object or the nearest ancestor with a T.
  template <class T>
  T* findInAncestors() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->component<T>()) return t;
    return nullptr;
  }

  // Pre-order walk; `fn` returns false to stop. Inactive subtrees are skipped unless asked for.
  template <class Fn>
  bool visit(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !isActiveInTree()) return true;
    if (!fn(*this)) return false;
    for (std::size_t i = 0; i < children_.size(); ++i)
      if (!children_[i]->visit(includeInactive, fn)) return false;
    return true;
  }

  bool keepAcrossScenes() const { return keepAcrossScenes_; }

  // The engine the object lives in; null while it is a detached tree (a template being built).
  Engine* engine() const { return engine_; }

 private:
  friend class Behaviour;
  friend class Engine;
  friend class Scene;

  Component& attach(std::unique_ptr<Component> c);
  void setParentLink(SceneObject* parent) {
    parent_ = parent;
    transform_.parentChanged();
  }
  // Runs creation and enable steps for the subtree's newly active behaviours (parents first),
  // disable steps for newly inactive ones.
  void propagateActivation(bool wasActive);

  std::string name_;
  std::string tag_;
  int layer_ = 0;
  bool ownActive_ = true;
  bool destroying_ = false;
  bool tornDown_ = false;  // its destroy steps have run; freed at the end of the pass
  bool leaving_ = false;   // being taken out of its list
  bool keepAcrossScenes_ = false;
  Transform transform_;
  std::unique_ptr<UiRect> rect_;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  // Set together when the object joins an engine's scene: the engine, and the same engine as the
  // scene's objects call it.
  Engine* engine_ = nullptr;
  SceneHost* host_ = nullptr;
};

}  // namespace bw
