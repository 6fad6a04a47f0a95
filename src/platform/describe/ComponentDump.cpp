#include "platform/describe/ComponentDump.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/describe/ComponentType.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/describe/ValueWriter.h"

namespace bw {

nlohmann::json ComponentDump::of(const Component& c) {
  nlohmann::json out = nlohmann::json::object();
  const ComponentType* t = ComponentTypes::of(c);
  if (!t) {
    std::string_view n = c.typeName();
    out["type"] = n.empty() ? ComponentTypes::label(typeid(c)) : std::string(n);
    return out;
  }
  ValueWriter w(out);
  t->writeFields(t->self(const_cast<Component&>(c)), w);
  // Written last: "type" names the component type, whatever a field of that name holds.
  out["type"] = t->name();
  return out;
}

}  // namespace bw
