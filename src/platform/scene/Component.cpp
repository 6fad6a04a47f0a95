/*
 * Links components to their object and keeps one table of content names, keyed by C++ type.
 */
#include "platform/scene/Component.h"

#include <typeinfo>
#include <unordered_map>

#include "platform/scene/SceneObject.h"

namespace bw {

Transform& Component::transform() const { return owner_->transform(); }

namespace {

// Filled while the descriptions run at start-up, before any component exists; read-only after.
std::unordered_map<std::type_index, std::string>& typeNames() {
  // A local static is built on first use, so descriptions in other source files can register names
  // during start-up in whatever order they run.
  static std::unordered_map<std::type_index, std::string> names;
  return names;
}

}  // namespace

std::string_view Component::typeName() const {
  const auto& names = typeNames();
  // typeid sees the most derived type, even through a base reference.
  auto it = names.find(typeid(*this));
  return it == names.end() ? std::string_view{} : std::string_view(it->second);
}

void Component::nameType(std::type_index type, std::string name) { typeNames()[type] = std::move(name); }

bool Component::isDestroying() const { return destroying_ || (owner_ && owner_->isDestroying()); }

}  // namespace bw
