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

namespace bw {
namespace {

// Component types with a field of every value kind, under the names the seed files use.
struct ProbeRecord {
  int Count = 0;
  std::string Label;
  ObjectTemplate Spawn;
};

class ProbeMover : public Behaviour {
 public:
  enum class Dirs { Up, Down, Left, Right };
  float MoveSpeed = 1;
  int HitPoints = 3;
  bool KillsPlayer = false;
  double Weight = 1;
  std::string Label;
  Dirs Dir = Dirs::Up;
  Vector3 Offset;
  Vector2 Size;
  Color Tint;
  Quaternion Turn;
  std::vector<int> Steps;
  std::vector<bool> Flags;
  std::vector<Vector3> Points;
  Ref<SceneObject> Target;
  Ref<ProbeMover> Partner;
  std::vector<Ref<SceneObject>> Waypoints;
  ObjectTemplate Spawn;
  std::shared_ptr<Sprite> Picture;
  std::vector<std::shared_ptr<Sprite>> Frames;
  std::shared_ptr<AudioClip> Sound;
  std::shared_ptr<Material> Mat;
  FontName Font;
  std::vector<ProbeRecord> Records;
  void Stop() {}
};

class ProbeBoss : public ProbeMover {
 public:
  int Phase = 0;
};

class ProbeMenu : public Behaviour {
 public:
  UiActions onClick;
  UiActions onValueChanged;
  void Close() {}
  void Open(const std::string&) {}
  void SetVolume(float) {}
  void SetSound(bool) {}
  void Pick(int) {}
  void Face(ProbeMover::Dirs) {}
};

BW_RECORD(ProbeRecord) {
  d.field("Count", &ProbeRecord::Count);
  d.field("Label", &ProbeRecord::Label);
  d.field("Spawn", &ProbeRecord::Spawn);
}

BW_COMPONENT(ProbeMover) {
  d.base<Behaviour>();
  d.field("MoveSpeed", &ProbeMover::MoveSpeed);
  d.field("HitPoints", &ProbeMover::HitPoints);
  d.field("KillsPlayer", &ProbeMover::KillsPlayer);
  d.field("Weight", &ProbeMover::Weight);
  d.field("Label", &ProbeMover::Label);
  d.field("Dir", &ProbeMover::Dir);
  d.enumValues<ProbeMover::Dirs>({{"Up", ProbeMover::Dirs::Up},
                                  {"Down", ProbeMover::Dirs::Down},
                                  {"Left", ProbeMover::Dirs::Left},
                                  {"Right", ProbeMover::Dirs::Right}});
  d.field("Offset", &ProbeMover::Offset);
  d.field("Size", &ProbeMover::Size);
  d.field("Tint", &ProbeMover::Tint);
  d.field("Turn", &ProbeMover::Turn);
  d.field("Steps", &ProbeMover::Steps);
  d.field("Flags", &ProbeMover::Flags);
  d.field("Points", &ProbeMover::Points);
  d.field("Target", &ProbeMover::Target);
  d.field("Partner", &ProbeMover::Partner);
  d.field("Waypoints", &ProbeMover::Waypoints);
  d.field("Spawn", &ProbeMover::Spawn);
  d.field("Picture", &ProbeMover::Picture);
  d.field("Frames", &ProbeMover::Frames);
  d.field("Sound", &ProbeMover::Sound);
  d.field("Mat", &ProbeMover::Mat);
  d.field("Font", &ProbeMover::Font);
  d.field("Records", &ProbeMover::Records);
  d.op("Stop", &ProbeMover::Stop);
}

BW_COMPONENT(ProbeBoss) {
  d.base<ProbeMover>();
  d.field("Phase", &ProbeBoss::Phase);
}

BW_COMPONENT(ProbeMenu) {
  d.base<Behaviour>();
  d.field("onClick", &ProbeMenu::onClick);
  d.field("onValueChanged", &ProbeMenu::onValueChanged);
  d.op("Close", &ProbeMenu::Close);
  d.op("Open", &ProbeMenu::Open);
  d.op("SetVolume", &ProbeMenu::SetVolume);
  d.op("SetSound", &ProbeMenu::SetSound);
  d.op("Pick", &ProbeMenu::Pick);
  d.op("Face", &ProbeMenu::Face);
}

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
