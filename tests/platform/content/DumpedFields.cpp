#include "support/DumpedFields.h"

#include <nlohmann/json.hpp>

#include "platform/describe/ComponentDump.h"
#include "platform/describe/ComponentTypes.h"

namespace bw::test {

// Compiled with the engine's own tests: the dump is raw json, which the game's tests never see.
std::vector<std::string> dumpedFieldNames(const Component& component) {
  std::vector<std::string> names;
  const nlohmann::json dump = ComponentDump::of(component);
  if (!dump.is_object()) return names;
  for (const auto& item : dump.items()) names.push_back(item.key());
  return names;
}

}  // namespace bw::test
