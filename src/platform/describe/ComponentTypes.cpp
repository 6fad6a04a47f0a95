/*
 * Keeps the registry of component types, records and enum names that content files refer to.
 * Static initialisers fill it through add() and addEnum(); afterwards it is searched by name or by
 * C++ type. Mistakes found while describing are stored and come out of check(), together with
 * bases and record types that turn out to have no description.
 */
#include "platform/describe/ComponentTypes.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <unordered_map>

#include "platform/json/ContentText.h"
#include "platform/scene/Behaviour.h"

namespace bw {

namespace {

struct Registry {
  // Owns the descriptions; byType only points at them. The transparent std::less<> lets find()
  // search with a string_view without building a string.
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName;
  std::unordered_map<std::type_index, ComponentType*> byType;
  std::unordered_map<std::type_index, std::vector<std::pair<std::string, long long>>> enums;
  std::vector<std::string> faults;
};

// Built on first use: descriptions arrive from static initialisers of any file, in any order.
Registry& registry() {
  static Registry r;
  return r;
}

std::string demangle(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : name;
  // __cxa_demangle allocates its result with malloc, so it is copied into `out` first and then
  // released with free, which accepts the null of a failed call.
  std::free(d);
  // Only a leading namespace goes: "bw::Behaviour" becomes "Behaviour", while a "bw::" inside
  // template arguments stays.
  if (out.rfind("bw::", 0) == 0) out.erase(0, 4);
  return out;
}

}  // namespace

ComponentType& ComponentTypes::add(std::string name, std::type_index type, ComponentType::Hooks hooks) {
  Registry& r = registry();
  // Logging is not available yet during static initialisation: faults wait for check().
  if (r.byName.count(name) || r.byType.count(type)) {
    r.faults.push_back("the component type " + inQuotes(name) + " is described twice");
    // The caller goes on adding fields through the returned reference, so a duplicate still needs
    // a living object. It is kept here, outside both maps, and the first description stays the one
    // that lookups find.
    static std::vector<std::unique_ptr<ComponentType>> discarded;
    discarded.push_back(std::make_unique<ComponentType>(std::move(name), type, hooks));
    return *discarded.back();
  }
  // The name is copied here because it is moved into the map as the key below.
  auto t = std::make_unique<ComponentType>(name, type, hooks);
  ComponentType& ref = *t;
  r.byType[type] = &ref;
  r.byName.emplace(std::move(name), std::move(t));
  return ref;
}

void ComponentTypes::addEnum(std::type_index type, std::vector<std::pair<std::string, long long>> names) {
  // A second list for the same enum replaces the first without recording a fault.
  registry().enums[type] = std::move(names);
}

const std::vector<std::pair<std::string, long long>>* ComponentTypes::enumNames(std::type_index type) {
  auto& e = registry().enums;
  auto it = e.find(type);
  return it == e.end() ? nullptr : &it->second;
}

const ComponentType* ComponentTypes::find(std::string_view name) {
  auto& m = registry().byName;
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentTypes::byType(std::type_index type) {
  auto& m = registry().byType;
  auto it = m.find(type);
  return it == m.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentTypes::all() {
  std::vector<const ComponentType*> out;
  // Follows the map's key order, so the result is sorted by name and does not depend on the order
  // of static initialisation.
  for (auto& [n, t] : registry().byName) out.push_back(t.get());
  return out;
}

std::vector<std::string> ComponentTypes::check() {
  Registry& r = registry();
  // Works on a copy, so calling check() again does not pile up the faults found below.
  std::vector<std::string> out = r.faults;
  for (auto& [name, t] : r.byName) {
    if (auto b = t->baseType()) {
      const ComponentType* base = byType(*b);
      if (!base) {
        out.push_back(name + ": its base " + label(*b) + " is not described");
      } else if (base->isComponent() != t->isComponent()) {
        out.push_back(name + ": its base " + base->name() + " is not the same kind (component or record)");
      }
    }
    for (const auto& f : t->ownFields())
      for (const auto& rec : f.records)
        if (!byType(rec)) out.push_back(name + "." + f.name + ": values of type " + label(rec) + " are not described");
  }
  return out;
}

std::string ComponentTypes::pathOf(const SceneObject& object) {
  std::vector<const SceneObject*> chain;
  // Collects from the object up to its root; the loop below reads the chain backwards to put the
  // root's name first.
  for (const SceneObject* o = &object; o; o = o->parent()) chain.push_back(o);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += (*it)->name();
  }
  return out;
}

std::string ComponentTypes::label(std::type_index type) {
  if (const ComponentType* t = byType(type)) return t->name();
  return demangle(type.name());
}

// Behaviours can be switched off from content: {"type": "ArchetypeMove", "enabled": false}.
BW_COMPONENT(Behaviour) {
  // Makes creatable() false, so "Behaviour" serves as a base but create() gives null for it.
  d.baseOnly();
  d.property("enabled", &Behaviour::enabled, &Behaviour::setEnabled);
}

}  // namespace bw
