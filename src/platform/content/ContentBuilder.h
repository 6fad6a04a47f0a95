#pragma once

// Building scene objects from the values of a content file, for ContentFile. Not for components.

#include <memory>
#include <string>

namespace bw {

class ContentFile;
class SceneObject;
class ValueReader;

// The object tree a value describes, a copy of a template included; null when the value is
// reported as bad, or when the build has made as many objects as it may.
std::unique_ptr<SceneObject> buildObject(ValueReader& in);

// For the time of one file's build. The outermost build of a file counts the objects it makes,
// the builds of its templates inside it included, and stops them at its bound with one warning.
class BudgetedBuild {
 public:
  explicit BudgetedBuild(const std::string& file);
  ~BudgetedBuild();
  BudgetedBuild(const BudgetedBuild&) = delete;
  BudgetedBuild& operator=(const BudgetedBuild&) = delete;
};

// For the time of a template file's build: copies of it inside it are refused, and the nesting of
// templates is bounded.
class TemplateBuild {
 public:
  explicit TemplateBuild(const ContentFile* file);
  ~TemplateBuild();
  TemplateBuild(const TemplateBuild&) = delete;
  TemplateBuild& operator=(const TemplateBuild&) = delete;
};

}  // namespace bw
