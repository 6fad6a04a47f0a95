/*
 * Registers its types and their members by name, so that content can set the fields and wire UI
 * events to the operations. Each operation only appends an entry with its object's name, and its
 * argument if it has one, to one shared list. A test can thus read back which calls arrived,
 * where, with what value and in what order. The list lasts as long as the program, so entries from
 * earlier tests stay until someone clears it.
 */
#pragma once

// Component types with a field of every value kind and operations of every argument kind, under
// the names the content fixtures and the fuzz seeds use. Include it in one file per program: the
// types describe themselves for content files where they are defined.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/actions/UiActions.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/scene/Behaviour.h"

namespace bw::probes {

// Calls made through UI wiring, in order, across objects.
inline std::vector<std::string>& calls() {
  // A static inside an inline function is a single object for the whole program, created at the
  // first call.
  static std::vector<std::string> c;
  return c;
}

// A plain value without an object of its own, held in ProbeMover's Records, so reading it means
// describing a type nested inside a list.
struct ProbeRecord {
  int Count = 0;
  std::string Label;
  ObjectTemplate Spawn;
};

class ProbeMover : public Behaviour {
 public:
  enum class Dirs { Up, Down, Left, Right };

  // Starting values such as 1, 3 and "none" let a test tell a field that content left out from one
  // set to zero or empty.
  float MoveSpeed = 1;
  int HitPoints = 3;
  bool KillsPlayer = false;
  double Weight = 1;
  std::string Label = "none";
  Dirs Dir = Dirs::Up;
  Vector3 Offset;
  Vector2 Size;
  Color Tint;
  Quaternion Turn;
  std::vector<int> Steps;
  // std::vector<bool> packs its elements and hands out proxies instead of bool references, so code
  // that fills Steps by reference does not work here unchanged.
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

  void Stop() { calls().push_back(object().name() + ".Stop"); }
};

class ProbeBoss : public ProbeMover {
 public:
  int Phase = 0;
};

class ProbeMenu : public Behaviour {
 public:
  UiActions onClick;
  UiActions onValueChanged;

  void Close() { calls().push_back(object().name() + ".Close"); }
  void Open(const std::string& screen) { calls().push_back(object().name() + ".Open " + screen); }
  // The stream writes 0.5 as "0.5", where std::to_string would give "0.500000".
  void SetVolume(float v) {
    std::ostringstream s;
    s << object().name() << ".SetVolume " << v;
    calls().push_back(s.str());
  }
  void SetSound(bool on) { calls().push_back(object().name() + ".SetSound " + (on ? "on" : "off")); }
  void Pick(int i) { calls().push_back(object().name() + ".Pick " + std::to_string(i)); }
  // Logged as a number in declaration order, so Left appears as 2; reordering Dirs changes the
  // entries.
  void Face(ProbeMover::Dirs d) { calls().push_back(object().name() + ".Face " + std::to_string(int(d))); }
  // Rewires the button it belongs to while the button is firing.
  void Rewire() {
    // When onClick itself made this call, the list being run is emptied under the caller. The
    // entry added afterwards shows that the operation still ran to its end.
    onClick.clear();
    calls().push_back(object().name() + ".Rewire");
  }
};

BW_RECORD(ProbeRecord) {
  d.field("Count", &ProbeRecord::Count);
  d.field("Label", &ProbeRecord::Label);
  d.field("Spawn", &ProbeRecord::Spawn);
}

BW_COMPONENT(ProbeMover) {
  d.base<Behaviour>();
  d.field("MoveSpeed", &ProbeMover::MoveSpeed).range(0, 1000);
  d.field("HitPoints", &ProbeMover::HitPoints);
  d.field("KillsPlayer", &ProbeMover::KillsPlayer);
  d.field("Weight", &ProbeMover::Weight);
  d.field("Label", &ProbeMover::Label);
  d.field("Dir", &ProbeMover::Dir);
  // Ties the names used in content to the values; a direction added to Dirs needs its entry here
  // too.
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
  // Naming the base links ProbeBoss to ProbeMover's description, so only Phase is listed here.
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
  d.op("Rewire", &ProbeMenu::Rewire);
}

}  // namespace bw::probes
