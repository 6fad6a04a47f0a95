/*
 * Gathers the engine's clocks, analytics, sounds, input and scene objects into one JSON tree, then
 * either prints that tree or hashes it. Both entry points go through build(), whose `whole` flag
 * decides what enters the tree. Whatever is put in without that flag also enters the checksum, so
 * a new key there makes checksums recorded earlier disagree. A section or component that throws a
 * std::exception leaves an error entry in its place, and the rest of the dump goes on.
 */
#include "platform/dump/EngineDump.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>

#include "platform/audio/AudioDevice.h"
#include "platform/describe/ComponentDump.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/io/Analytics.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"

namespace bw {

namespace {

using json = nlohmann::json;

// The slot in `out` exists before the section runs, and the writer fills it in place. If the
// section throws halfway, the error object replaces whatever it had written so far, so no
// half-filled section remains.
void writeSection(json& out, const std::string& name, const EngineDump::Section& write) {
  json& into = out[name];
  try {
    ValueWriter w(into);
    write(w);
  } catch (const std::exception& e) {
    into = json{{"error", std::string("this section could not be written: ") + e.what()}};
  }
}

json number(float v) {
  json j;
  ValueWriter(j).number(v);
  return j;
}

json vector(Vector3 v) { return json::array({number(v.x), number(v.y), number(v.z)}); }
json vector(Vector2 v) { return json::array({number(v.x), number(v.y)}); }

// Catches per component, so one that cannot be described costs only its own fields: its object,
// its siblings and the children are still dumped.
json component(const Component& c) {
  try {
    return ComponentDump::of(c);
  } catch (const std::exception& e) {
    std::string_view n = c.typeName();
    return json{{"type", std::string(n)}, {"error", e.what()}};
  }
}

// `onScreen`: without the positions of UI objects, which are in screen pixels.
json object(const SceneObject& o, bool onScreen) {
  json j = json::object();
  j["name"] = o.name();
  j["tag"] = o.tag();
  j["layer"] = o.layer();
  j["active"] = o.isActive();
  j["isActiveInTree"] = o.isActiveInTree();
  if (onScreen || !o.rect()) j["position"] = vector(o.transform().position());
  // This key and the next are present only when true; a missing key means false.
  if (o.keepAcrossScenes()) j["kept"] = true;
  if (o.isDestroying()) j["destroying"] = true;
  json comps = json::array();
  for (const auto& c : o.components()) comps.push_back(component(*c));
  j["components"] = std::move(comps);
  json children = json::array();
  // Arrays are hashed element by element, so the order of siblings and of components counts in the
  // checksum.
  for (const auto& child : o.children()) children.push_back(object(*child, onScreen));
  j["children"] = std::move(children);
  return j;
}

json analyticsValue(const AnalyticsValue& v) {
  return std::visit(
      [](const auto& x) -> json {
        // Floats take the same short form as the other floats of the dump; the remaining
        // alternatives convert to JSON directly.
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, float>) {
          return number(x);
        } else {
          return json(x);
        }
      },
      v);
}

// `whole`: everything, for reading; otherwise only what a replay must reproduce.
json build(Engine& engine, const EngineDump::Sections& sections, bool whole) {
  json out = json::object();
  // The sections go in first, so a section named like one of the keys assigned below, "time" for
  // example, is overwritten by the engine's own value.
  for (const auto& [name, write] : sections) writeSection(out, name, write);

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

  if (whole) {
    json problems = json::array();
    for (const auto& p : Log::problems())
      problems.push_back(json{{"level", Log::levelName(p.level)}, {"message", p.message}});
    out["warnings"] = std::move(problems);
  }

  json input = json::object();
  if (whole) {
    json touches = json::array();
    for (const Vector2& p : Input::touches()) touches.push_back(vector(p));
    input["touches"] = std::move(touches);
  } else {
    input["touchCount"] = Input::touches().size();
  }
  input["backPressed"] = Input::backPressed();
  // Without an InputSystem both keys are missing rather than 0.
  if (const auto* in = engine.system<InputSystem>()) {
    input["framesSampled"] = in->frame();
    input["framesTouched"] = in->framesTouched();
  }
  out["input"] = std::move(input);

  out["scene"] = engine.scenes().currentName();
  json objects = json::array();
  for (const auto& o : engine.keptObjects()) objects.push_back(object(*o, whole));
  for (const auto& o : engine.scene().roots()) objects.push_back(object(*o, whole));
  out["objects"] = std::move(objects);
  return out;
}

constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// One FNV-1a step for each byte: xor, then multiply, wrapping modulo 2^64. Integers are fed in as
// they lie in memory, so their contribution depends on the machine's byte order.
void mix(std::uint64_t& h, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * kFnvPrime;
}

// The length goes in before the bytes, so that neighbouring texts cannot run together: "ab" then
// "c" hashes differently from "a" then "bc".
void mixText(std::uint64_t& h, const std::string& s) {
  const std::uint64_t n = s.size();
  mix(h, &n, sizeof n);
  mix(h, s.data(), s.size());
}

// The type byte goes in first, which keeps null, an empty array and an empty object apart. The
// three number types share one byte, as they must for equal values to hash alike.
void hash(std::uint64_t& h, const json& j) {
  const auto type = static_cast<unsigned char>(j.is_number() ? json::value_t::number_float : j.type());
  mix(h, &type, 1);
  switch (j.type()) {
    case json::value_t::object:
      // json keeps its keys sorted, so the order in which build() assigns them does not affect the
      // hash.
      for (const auto& [k, v] : j.items()) {
        mixText(h, k);
        hash(h, v);
      }
      break;
    case json::value_t::array:
      for (const auto& v : j) hash(h, v);
      break;
    case json::value_t::string:
      mixText(h, j.get_ref<const std::string&>());
      break;
    case json::value_t::boolean: {
      const unsigned char b = j.get<bool>() ? 1 : 0;
      mix(h, &b, 1);
      break;
    }
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: {
      // Whole numbers and floats hash alike, so that 2 and 2.0 agree.
      const double v = j.get<double>();
      std::int64_t q = 0;
      // Rounds to steps of 1/10000: 1.23456 becomes 12346, and -0.0 becomes 0 like 0.0. The bound
      // keeps the scaled value below 1e18, which fits in 64 bits.
      if (std::isfinite(v) && std::fabs(v) < 1e14) {
        q = std::llround(v * 1e4);
      } else {
        q = std::isnan(v) ? 1 : (v > 0 ? 2 : 3);
        if (std::isfinite(v)) q = std::int64_t(v / 1e10);
      }
      mix(h, &q, sizeof q);
      break;
    }
    // Null has no content to mix; its type byte has already been counted.
    default:
      break;
  }
}

}  // namespace

std::string EngineDump::text(Engine& engine, const Sections& sections) {
  // Names and messages come from files and may not be valid UTF-8; they must not stop the dump.
  return build(engine, sections, true).dump(2, ' ', false, json::error_handler_t::replace);
}

// Builds the complete reduced tree on each call, so the cost grows with the number of objects and
// components in the scene.
std::uint64_t EngineDump::checksum(Engine& engine, const Sections& sections) {
  std::uint64_t h = 14695981039346656037ull;
  hash(h, build(engine, sections, false));
  return h;
}

}  // namespace bw
