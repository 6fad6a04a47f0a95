/*
 * Gathers warnings while a content file is read and fills in object references once its objects
 * exist. defer() notes a path and the address to fill; resolve() later finds the object and passes
 * both to the stored resolver. The destinations must therefore stay at the same address until
 * resolve() has run.
 */
#include "platform/describe/ContentContext.h"

#include "platform/io/Log.h"
#include "platform/json/ContentText.h"
#include "platform/scene/SceneObject.h"

namespace bw {

ContentContext::ContentContext(std::string fileName, std::set<std::string>* reported)
    : fileName_(std::move(fileName)), reported_(reported ? reported : &ownReported_) {}

void ContentContext::warn(const std::string& place, std::string_view message) {
  // Counts repeats too; only the log line is limited to one per set, which the caller may share
  // between several contexts.
  ++problems_;
  std::string line = fileName_ + ": " + place + ": " + std::string(message);
  if (reported_->insert(line).second) Log::warning(line);
}

void ContentContext::defer(std::string path, void* dest, ValueReader::Resolve resolver, std::string place) {
  deferred_.push_back({std::move(path), dest, resolver, std::move(place)});
}

void ContentContext::resolve(const std::vector<SceneObject*>& roots, bool isTemplate) {
  // Template paths start below the single root ("HP BG/HP"), scene paths with a root's name:
  // "Canvas/HP BG/HP" splits into "Canvas" and "HP BG/HP". The first root of that name decides; a
  // later one with the same name is not tried.
  auto findPath = [&](const std::string& path) -> SceneObject* {
    if (isTemplate) {
      if (roots.empty() || !roots[0]) return nullptr;
      if (path.empty() || path == ".") return roots[0];
      return roots[0]->findChild(path);
    }
    std::size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (SceneObject* r : roots) {
      if (!r || r->name() != first) continue;
      if (slash == std::string::npos) return r;
      return r->findChild(path.substr(slash + 1));
    }
    return nullptr;
  };
  // Empties the list before working through it, so another resolve() does not fill or warn about
  // the same references twice.
  auto deferred = std::move(deferred_);
  deferred_.clear();
  for (const auto& d : deferred) {
    if (!isTemplate && (d.path.empty() || d.path == ".")) {
      warn(d.place, "a scene has several root objects: a path starts with the name of one of them");
      continue;
    }
    SceneObject* o = findPath(d.path);
    if (!o) {
      warn(d.place, "no object at " + inQuotes(d.path));
      continue;
    }
    // The resolver returns what the object lacks, worded to follow the quoted path, or an empty
    // string when there is nothing to report.
    std::string lack = d.resolve(d.dest, o);
    if (!lack.empty()) warn(d.place, inQuotes(d.path) + " " + lack);
  }
}

}  // namespace bw
