/*
 * Holds a loaded scene's name, index and root objects; the root list is read-only to outside code,
 * while Engine and SceneObject change it as friends.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace bw {

// The root objects of one loaded scene.
class Scene {
 public:
  explicit Scene(std::string name = "Untitled", int index = -1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int index() const { return index_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

 private:
  friend class Engine;
  friend class SceneObject;
  std::string name_;
  int index_;
  // Owning pointers: erasing an entry destroys that root.
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace bw
