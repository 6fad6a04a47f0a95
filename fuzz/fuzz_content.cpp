// Feeds arbitrary bytes to the content reader as a scene file and as a template file.
// Whatever the file holds, reading must not crash or throw and may only warn; building the same
// file again must give the same objects and fields, and report nothing new; and the file parsed in
// slices, as an asynchronous load parses it, must give the same objects, fields, warnings and
// resources as the file parsed in one piece.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentDump.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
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
  nlohmann::json node = {{"name", o.name()}, {"tag", o.tag()}, {"layer", o.layer()}, {"active", o.isActive()}};
  for (const auto& c : o.components()) node["components"].push_back(ComponentDump::of(*c));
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

// What a file gives from nothing loaded: its objects, the warnings of parsing and building it, and
// the resources it names. Parsed in one piece without a budget, else in slices of `budget` bytes.
nlohmann::json outcome(std::string_view text, bool isTemplate, std::optional<std::size_t> budget) {
  Engine::current().resources().clearCache();
  Log::Capture cap;
  std::string name = isTemplate ? "templates/Fuzz.json" : "scenes/Fuzz.json";
  std::shared_ptr<const ContentFile> file;
  if (!budget) {
    file = Content::parse(name, text, "Fuzz");
  } else {
    ContentParse parse(name, std::string(text), "Fuzz");
    for (std::size_t steps = 1; !parse.step(*budget); ++steps)
      check(steps <= text.size() + 2, "a sliced parse does not end");
    check(parse.parsed() == 1.f, "a finished sliced parse is not whole");
    file = parse.file();
  }
  check(file != nullptr, "a parse gave no file");
  nlohmann::json out = {{"objects", nlohmann::json::array()}, {"references", nlohmann::json::array()}};
  if (isTemplate) {
    if (auto root = file->buildTemplate()) describeTree(*root, out["objects"]);
  } else {
    for (const auto& root : file->buildScene()) describeTree(*root, out["objects"]);
  }
  for (const auto& r : file->references()) out["references"].push_back({int(r.kind), r.path});
  out["warnings"] = cap.messages(LogLevel::Warning);
  return out;
}

}  // namespace
}  // namespace bw

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bw;
  // One engine for the whole run: what an input names is looked up in its resources.
  static Engine& engine = []() -> Engine& {
    Log::setThreshold(LogLevel::Error);
    static Engine made;
    // The test fixtures' templates (one of them contains itself, one is not JSON), the game's own
    // and the demo scenes', so that template copies are built too. Pictures and clips are not baked
    // here: those references stay unresolved and only warn.
    made.resources().setRoots({BW_FUZZ_FIXTURES_DIR, BW_FUZZ_DEMO_CONTENT_DIR, BW_FUZZ_CONTENT_DIR});
    return made;
  }();
  // Every input starts from nothing loaded, so none depends on what an earlier one left cached.
  engine.resources().clearCache();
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

  for (bool isTemplate : {false, true}) {
    nlohmann::json whole = outcome(text, isTemplate, std::nullopt);
    for (std::size_t budget : {std::size_t(0), std::size_t(61)})
      check(outcome(text, isTemplate, budget) == whole, "a sliced parse gave other objects, warnings or resources");
  }
  return 0;
}
