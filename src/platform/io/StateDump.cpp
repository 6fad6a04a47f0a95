/*
 * Gathers the run's state into one JSON object and returns it as text. text() first runs the
 * section writers, from a process-wide registry and then from the caller, and afterwards fills in
 * the engine's own keys, so a section that shares a name with one of those is overwritten. A
 * section or component that throws a std::exception leaves an error entry in its place and the
 * rest is still written. Arrays keep the order in which they are filled, while object keys come
 * out sorted, as nlohmann's json stores them.
 */
#include "platform/io/StateDump.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <map>

#include "platform/audio/AudioDevice.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/io/Analytics.h"
#include "platform/content/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"

namespace bw {

namespace {

using json = nlohmann::json;

// Built on first use, so a section can be registered even from a static initialiser in another
// source file.
std::map<std::string, StateDump::Section>& sections() {
  static std::map<std::string, StateDump::Section> s;
  return s;
}

void writeSection(json& out, const std::string& name, const StateDump::Section& write) {
  json& into = out[name];
  try {
    ValueWriter w(into);
    write(w);
  } catch (const std::exception& e) {
    // Replaces whatever the writer had put there before it threw, so no half-written section is
    // left.
    into = json{{"error", std::string("this section could not be written: ") + e.what()}};
  }
}

// Goes through ValueWriter so that floats here take the same form as those the sections write with
// it.
json number(float v) {
  json j;
  ValueWriter(j).number(v);
  return j;
}

json vector(Vector3 v) { return json::array({number(v.x), number(v.y), number(v.z)}); }
json vector(Vector2 v) { return json::array({number(v.x), number(v.y)}); }

json component(const Component& c) {
  try {
    return ComponentTypes::dump(c);
  } catch (const std::exception& e) {
    std::string_view n = c.typeName();
    return json{{"type", std::string(n)}, {"error", e.what()}};
  }
}

json object(const SceneObject& o) {
  json j = json::object();
  j["name"] = o.name();
  j["tag"] = o.tag();
  j["layer"] = o.layer();
  j["active"] = o.isActive();
  j["isActiveInTree"] = o.isActiveInTree();
  j["position"] = vector(o.transform().position());
  // "kept" and "destroying" are written only when true; a reader must take a missing key as false.
  if (o.keepAcrossScenes()) j["kept"] = true;
  if (o.isDestroying()) j["destroying"] = true;
  json comps = json::array();
  for (const auto& c : o.components()) comps.push_back(component(*c));
  j["components"] = std::move(comps);
  json children = json::array();
  for (const auto& child : o.children()) children.push_back(object(*child));
  j["children"] = std::move(children);
  return j;
}

json analyticsValue(const AnalyticsValue& v) {
  return std::visit(
      [](const auto& x) -> json {
        // Floats take the same route as the other floats in the dump; the remaining alternatives
        // convert straight to JSON.
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, float>) {
          return number(x);
        } else {
          return json(x);
        }
      },
      v);
}

const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  // Reached only by a value that none of the cases names, such as one made by a cast.
  return "?";
}

}  // namespace

// The writer is held until it is replaced or removed, so what it captures by reference must live
// that long.
void StateDump::addSection(std::string name, Section write) { sections()[std::move(name)] = std::move(write); }

void StateDump::removeSection(const std::string& name) { sections().erase(name); }

std::string StateDump::text(Engine& engine, const std::vector<std::pair<std::string, Section>>& extra) {
  json out = json::object();
  // A writer must not remove its own section here: erasing the entry being visited would
  // invalidate the loop's iterator.
  for (const auto& [name, write] : sections()) writeSection(out, name, write);
  for (const auto& [name, write] : extra) writeSection(out, name, write);

  const Time& t = engine.time();
  out["timeScale"] = number(t.timeScale());
  out["time"] = json{{"frameCount", t.frameCount()},
                     {"time", t.time()},
                     {"unscaledTime", t.unscaledTime()},
                     {"timeSinceSceneLoad", t.timeSinceSceneLoad()},
                     {"frameTime", number(t.frameTime())}};

  json events = json::array();
  for (const auto& e : Analytics::sent()) {
    json values = json::object();
    for (const auto& [k, v] : e.values) values[k] = analyticsValue(v);
    events.push_back(json{{"event", e.name}, {"values", std::move(values)}});
  }
  out["analytics"] = std::move(events);

  out["sounds"] = AudioDevice::playedLog();

  json problems = json::array();
  for (const auto& p : Log::problems()) problems.push_back(json{{"level", levelName(p.level)}, {"message", p.message}});
  out["warnings"] = std::move(problems);

  json input = json::object();
  json touches = json::array();
  for (const Vector2& p : Input::touches()) touches.push_back(vector(p));
  input["touches"] = std::move(touches);
  input["backPressed"] = Input::backPressed();
  // Without an InputSystem the two frame counts are left out, not written as zero.
  if (const auto* in = engine.system<InputSystem>()) {
    input["framesSampled"] = in->frame();
    input["framesTouched"] = in->framesTouched();
  }
  out["input"] = std::move(input);

  out["scene"] = engine.scenes().currentName();
  json objects = json::array();
  for (const auto& o : engine.keptObjects()) objects.push_back(object(*o));
  for (const auto& o : engine.scene().roots()) objects.push_back(object(*o));
  out["objects"] = std::move(objects);
  // Names and messages come from files and may not be valid UTF-8; they must not stop the dump.
  return out.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace bw
