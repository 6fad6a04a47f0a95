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
  using TagReader = std::function<std::string()>;
  ObjectTemplate(std::string name, Builder build, TagReader tag = {})
      : name_(std::move(name)), build_(std::move(build)), tag_(std::move(tag)) {}

  const std::string& name() const { return name_; }
  explicit operator bool() const { return static_cast<bool>(build_); }
  // A fresh copy of the tree; null for an empty template.
  std::unique_ptr<SceneObject> build() const;
  // The tag of the copy's root object; a template read from a file answers without making a copy
  // each time. Empty for an empty template.
  std::string tag() const;

 private:
  std::string name_;
  Builder build_;
  TagReader tag_;
};

}  // namespace bw
