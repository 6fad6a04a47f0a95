#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/ContentFile.h"
#include "platform/scene/Scenes.h"

namespace bw {

// What Content keeps of one engine's content folders: the files parsed (by their path), the scene
// sources made and the physics layer names, once read.
struct ContentCache {
  std::map<std::string, std::shared_ptr<const ContentFile>> files;
  std::map<std::string, std::shared_ptr<SceneSource>> scenes;
  std::optional<std::vector<std::string>> layers;

  void clear() {
    files.clear();
    scenes.clear();
    layers.reset();
  }
};

}  // namespace bw
