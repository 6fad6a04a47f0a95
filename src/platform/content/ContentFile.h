#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace bw {

// A parsed scene or template file. Building makes a fresh tree each time, so references inside it
// point at that copy's own objects.
class ContentFile {
 public:
  struct Reference {
    enum class Kind { Template, Sprite, Sprites, Clip, Material, Font };
    Kind kind;
    std::string path;
    bool operator<(const Reference& o) const { return kind != o.kind ? kind < o.kind : path < o.path; }
  };

  ContentFile();
  ~ContentFile();

  const std::string& name() const;
  // False for a file that is not JSON (reported when it was parsed); it builds nothing.
  bool valid() const;
  // Whether the file has the shape of a scene at all, an object with a list of "objects".
  bool isScene() const;
  // The tag of the object buildTemplate() makes: read from the file when its root names one,
  // otherwise found by building it once.
  std::string templateTag() const;
  std::vector<std::unique_ptr<SceneObject>> buildScene() const;
  std::unique_ptr<SceneObject> buildTemplate() const;
  // Every resource the file names, for loading them before the file is built.
  const std::vector<Reference>& references() const;

 private:
  friend class Content;
  friend class ContentParse;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bw
