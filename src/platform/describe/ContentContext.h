#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/describe/ValueReader.h"

namespace bw {

class Resources;
class SceneObject;

// One reading of a content file: where its messages go, and the references that wait until all of
// its objects exist.
class ContentContext {
 public:
  // `reported` keeps the messages already given for the file, so that each is given once.
  explicit ContentContext(std::string fileName, std::set<std::string>* reported = nullptr);
  ContentContext(const ContentContext&) = delete;
  ContentContext& operator=(const ContentContext&) = delete;

  const std::string& fileName() const { return fileName_; }
  // Where the resources the file names are looked up; null when the reading was given none.
  Resources* resources() const { return resources_; }
  void setResources(Resources* resources) { resources_ = resources; }
  // Logs "file: place: message" as a warning, unless the file said so before.
  void warn(const std::string& place, std::string_view message);
  // Problems found in this reading, repeated ones included.
  int problems() const { return problems_; }

  void defer(std::string path, void* dest, ValueReader::Resolve resolver, std::string place);
  // Resolves the waiting references: in a scene a path starts with a root object's name; in a
  // template it starts below `roots[0]`.
  void resolve(const std::vector<SceneObject*>& roots, bool isTemplate);

 private:
  struct Deferred {
    std::string path;
    void* dest;
    ValueReader::Resolve resolve;
    std::string place;
  };
  std::string fileName_;
  std::set<std::string>* reported_;
  std::set<std::string> ownReported_;
  std::vector<Deferred> deferred_;
  int problems_ = 0;
  Resources* resources_ = nullptr;
};

}  // namespace bw
