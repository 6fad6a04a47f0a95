#pragma once

#include <string>
#include <string_view>
#include <typeindex>

#include "platform/scene/Object.h"

namespace bw {

class SceneObject;
class Transform;

// Something attached to a scene object. Behaviours (game logic) derive from Behaviour; engine
// parts such as colliders and renderers derive from Component directly and follow their object's
// activity through activationChanged.
class Component : public Object {
 public:
  Component() = default;

  SceneObject& object() const { return *owner_; }
  Transform& transform() const;
  // True once this component or its object is queued for destruction.
  bool isDestroying() const;

  // Name of the component's type as the content files know it; empty for types they don't describe.
  std::string_view typeName() const;
  // Gives a type its content name. The component descriptions call it for each type they describe,
  // so the name is written once, in the description.
  static void nameType(std::type_index type, std::string name);

 protected:
  // Called when the object becomes active in the hierarchy (true) or stops being so (false),
  // and with false just before the component is destroyed.
  virtual void activationChanged(bool /*active*/) {}

 private:
  friend class SceneObject;
  friend class Engine;
  SceneObject* owner_ = nullptr;
  bool destroying_ = false;
};

}  // namespace bw
