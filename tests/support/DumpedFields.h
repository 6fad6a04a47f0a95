#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace bw::test {

// The names of the fields a component shows in the game state, in the order the dump lists them.
std::vector<std::string> dumpedFieldNames(const Component& component);

}  // namespace bw::test
