/*
 * Finds, lists, writes and calls the described fields and operations of a type by walking from it
 * through its bases. The object pointer is upcast at each step of the walk, because the stored
 * functions cast their void pointer back to the type that declared them.
 */
#include "platform/describe/ComponentType.h"

#include "platform/describe/ComponentTypes.h"

namespace bw {

// Writes through a pointer into the type's field vector, so it has to run before the next
// addField(), which may move the elements.
FieldOptions& FieldOptions::range(double min, double max) {
  field_->range = ValueRange{min, max};
  return *this;
}

const ComponentType* ComponentType::base() const {
  // Looked up on first use, since a base may be described after its derived type. A base that is
  // not found is not remembered as missing: the next call tries again.
  if (!base_ && baseType_) base_ = ComponentTypes::byType(*baseType_);
  return base_;
}

template <class Info>
const Info* ComponentType::lookUp(std::vector<Info> ComponentType::*list, std::string_view name, void** self) const {
  for (const ComponentType* t = this; t; t = t->base()) {
    for (const auto& info : t->*list)
      if (info.name == name) return &info;
    // Upcast only after this type's own list had no match, so on success `*self` already points at
    // the declaring type. After a failed search it has been moved all the way up and no longer
    // fits the starting type.
    if (self && *self && t->upcast_) *self = t->upcast_(*self);
  }
  return nullptr;
}

const FieldInfo* ComponentType::field(std::string_view name, void** self) const {
  return lookUp(&ComponentType::fields_, name, self);
}

const OpInfo* ComponentType::op(std::string_view name, void** self) const {
  return lookUp(&ComponentType::ops_, name, self);
}

std::string ComponentType::fieldList() const {
  std::vector<const ComponentType*> chain;
  for (const ComponentType* t = this; t; t = t->base()) chain.push_back(t);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : (*it)->fields_) {
      if (!out.empty()) out += ", ";
      out += f.name;
    }
  return out;
}

std::string ComponentType::opList() const {
  std::string out;
  // Own operations come first here, the reverse of fieldList(). A name that a derived type
  // redefines is listed once for each type declaring it.
  for (const ComponentType* t = this; t; t = t->base())
    for (const auto& o : t->ops_) {
      if (!out.empty()) out += ", ";
      out += o.name;
    }
  return out;
}

void ComponentType::writeFields(const void* self, ValueWriter& out) const {
  // Bases first, so that a field a type redefines overwrites the inherited one.
  std::vector<std::pair<const ComponentType*, const void*>> chain;
  void* at = const_cast<void*>(self);
  for (const ComponentType* t = this; t; t = t->base()) {
    // Pairs each type with the pointer valid for it; with multiple inheritance a base can sit at
    // another address than the whole object.
    chain.emplace_back(t, at);
    if (t->upcast_ && at) at = t->upcast_(at);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : it->first->fields_) {
      ValueWriter w = out.member(f.name);
      f.write(it->second, w);
    }
}

bool ComponentType::call(Component& c, std::string_view name, const ActionValue& arg) const {
  void* s = self(c);
  if (!s) return false;
  // Moves `s` to the declaring type, which is the pointer the operation's function expects.
  const OpInfo* o = op(name, &s);
  return o && o->call(s, arg);
}

}  // namespace bw
