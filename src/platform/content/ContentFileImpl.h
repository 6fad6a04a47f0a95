#pragma once

// What a parsed content file holds, and how the resources it names are found, for the reader's own
// files. Not for components.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/content/ContentFile.h"
#include "platform/json/ContentDocument.h"

namespace bw {

class Resources;

struct ContentFile::Impl {
  std::string name;
  std::string rootName;
  ContentDocument doc;
  bool valid = false;
  std::vector<Reference> references;
  mutable std::set<std::string> reported;
  mutable std::optional<std::string> rootTag;  // of a template's built root, once asked for
  // The resources that keep the file, where what it names is looked up; null for a file only
  // parsed (then the current engine's).
  Resources* resources = nullptr;
};

using ReferenceSet = std::set<ContentFile::Reference>;

// The references an object's own members name, each once.
void directReferences(const ContentDocument& doc, const ContentNode& n, ReferenceSet& seen,
                      std::vector<ContentFile::Reference>& out);
// Every reference in a value's tree, each once, in file order: an object's own before those of its
// parts.
void collectReferences(const ContentDocument& doc, const ContentNode& from, ReferenceSet& seen,
                       std::vector<ContentFile::Reference>& out);

}  // namespace bw
