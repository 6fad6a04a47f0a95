#pragma once

#include <nlohmann/json_fwd.hpp>

namespace bw {

class Component;

// A component written out through its description, for the state dump and the tests that compare
// what was read with what is shown.
class ComponentDump {
 public:
  // {"type": name, field: value, ...}; only "type" for a component type that is not described.
  static nlohmann::json of(const Component& c);
};

}  // namespace bw
