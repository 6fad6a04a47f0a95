// Feeds arbitrary bytes to the content reader as a scene file and as a template file.
// Whatever the file holds, reading must not crash or throw and may only warn; building the same
// file again must give the same objects and fields, and report nothing new.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/io/ComponentTypes.h"
#include "platform/io/Content.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"
#include "platform/scene/Behaviour.h"
#include "support/ContentProbes.h"

namespace bw {
namespace {

using namespace probes;

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_content: %s\n", what);
  std::abort();
}

// Names, tags, flags and component fields of a tree, as one value to compare builds by.
void describeTree(const SceneObject& o, nlohmann::json& out) {
  nlohmann::json node = {{"name", o.name()}, {"tag", o.tag()}, {"layer", o.layer()}, {"active", o.activeSelf()}};
  for (const auto& c : o.components()) node["components"].push_back(ComponentTypes::dump(*c));
  for (const auto& c : o.children()) describeTree(*c, node["children"]);
  out.push_back(std::move(node));
}

template <class Build>
void buildTwice(Build build, const Log::Capture& cap) {
  nlohmann::json first, second;
  build(first);
  check(cap.count(LogLevel::Error) == 0, "reading logged an error");
  auto before = cap.entries().size();
  build(second);
  check(cap.entries().size() == before, "building the file again reported something new");
  check(first == second, "building the file again gave other objects");
}

}  // namespace
}  // namespace bw

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bw;
  static const bool quiet = [] {
    Log::setThreshold(LogLevel::Error);
    // The test fixtures' templates (one of them contains itself, one is not JSON) and the game's
    // own, so that template copies are built too. Pictures and clips are not baked here: those
    // references stay unresolved and only warn.
    Resources::setRoots({BW_FUZZ_FIXTURES_DIR, BW_FUZZ_CONTENT_DIR});
    return true;
  }();
  (void)quiet;
  // Every input starts from nothing loaded, so none depends on what an earlier one left cached.
  Resources::clearCache();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Log::Capture cap;

  auto scene = Content::parse("scenes/Fuzz.json", text);
  check(cap.count(LogLevel::Warning) <= 1, "parsing warned more than once");
  buildTwice(
      [&](nlohmann::json& out) {
        for (const auto& root : scene->buildScene()) describeTree(*root, out);
      },
      cap);

  cap.clear();
  auto tmpl = Content::parse("templates/Fuzz.json", text, "Fuzz");
  buildTwice(
      [&](nlohmann::json& out) {
        if (auto root = tmpl->buildTemplate()) describeTree(*root, out);
      },
      cap);
  return 0;
}
