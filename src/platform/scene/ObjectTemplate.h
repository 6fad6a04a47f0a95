#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/scene/SceneObject.h"

namespace bw {

// A recipe for an object tree: instantiating it builds a fresh, detached copy that the engine then
// places in the scene. References inside the tree are made by the recipe, so they point at the
// copy's own objects.
class ObjectTemplate {
 public:
  using Builder = std::function<std::unique_ptr<SceneObject>()>;

  ObjectTemplate() = default;
  ObjectTemplate(std::string name, Builder build) : name_(std::move(name)), build_(std::move(build)) {}

  const std::string& name() const { return name_; }
  explicit operator bool() const { return static_cast<bool>(build_); }
  // A fresh copy of the tree; null for an empty template.
  std::unique_ptr<SceneObject> build() const;

 private:
  std::string name_;
  Builder build_;
};

}  // namespace bw
