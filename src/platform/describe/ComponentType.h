#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/describe/ActionValue.h"
#include "platform/describe/ValueReader.h"
#include "platform/scene/Component.h"

namespace bw {

class SceneObject;
class ValueWriter;

// A described field: reads into and writes from an object of the type that declared it.
struct FieldInfo {
  std::string name;
  std::function<void(void* self, ValueReader& in)> read;
  std::function<void(const void* self, ValueWriter& out)> write;
  // Record types the value needs described, checked by ComponentTypes::check().
  std::vector<std::type_index> records;
  std::optional<ValueRange> range;
};

// A described operation; `argument` says what it takes ("a number"), empty for nothing.
struct OpInfo {
  std::string name;
  std::string argument;
  // False when `arg` does not convert to the parameter type.
  std::function<bool(void* self, const ActionValue& arg)> call;
  std::function<bool(const ActionValue& arg)> accepts;
};

// The description of one component type or record.
class ComponentType {
 public:
  struct Hooks {
    bool component = false;
    std::unique_ptr<Component> (*create)() = nullptr;
    void* (*self)(Component&) = nullptr;
    Component* (*findOn)(const SceneObject&) = nullptr;
  };

  ComponentType(std::string name, std::type_index type, Hooks hooks)
      : name_(std::move(name)), type_(type), hooks_(hooks) {}

  const std::string& name() const { return name_; }
  std::type_index type() const { return type_; }
  bool isComponent() const { return hooks_.component; }
  bool creatable() const { return hooks_.create && !baseOnly_; }
  std::unique_ptr<Component> create() const { return creatable() ? hooks_.create() : nullptr; }
  const ComponentType* base() const;

  // The component as the described type, or null when it is not one.
  void* self(Component& c) const { return hooks_.self ? hooks_.self(c) : nullptr; }
  // The first component of this type (or one derived from it) on the object.
  Component* findOn(const SceneObject& object) const { return hooks_.findOn ? hooks_.findOn(object) : nullptr; }

  // A field or operation by name, the type's own or inherited. When `self` points at an object of
  // this type, it is moved to the type that declares the field.
  const FieldInfo* field(std::string_view name, void** self = nullptr) const;
  const OpInfo* op(std::string_view name, void** self = nullptr) const;
  // Names of every field, inherited ones first, for messages.
  std::string fieldList() const;
  std::string opList() const;

  // Every field of `self` into `out` as an object.
  void writeFields(const void* self, ValueWriter& out) const;
  // Calls an operation of a component of this type; false when there is no such operation or the
  // argument does not fit.
  bool call(Component& c, std::string_view op, const ActionValue& arg) const;

  // Used while describing.
  void setBase(std::type_index base, void* (*upcast)(void*)) {
    baseType_ = base;
    upcast_ = upcast;
  }
  void setBaseOnly() { baseOnly_ = true; }
  FieldInfo& addField(FieldInfo f) { return fields_.emplace_back(std::move(f)); }
  void addOp(OpInfo o) { ops_.push_back(std::move(o)); }
  const std::vector<FieldInfo>& ownFields() const { return fields_; }
  const std::vector<OpInfo>& ownOps() const { return ops_; }
  std::optional<std::type_index> baseType() const { return baseType_; }

 private:
  // The first entry of that name in `list`, the type's own or a base's; moves `self` as field() does.
  template <class Info>
  const Info* lookUp(std::vector<Info> ComponentType::*list, std::string_view name, void** self) const;

  std::string name_;
  std::type_index type_;
  Hooks hooks_;
  bool baseOnly_ = false;
  std::optional<std::type_index> baseType_;
  void* (*upcast_)(void*) = nullptr;
  mutable const ComponentType* base_ = nullptr;
  std::vector<FieldInfo> fields_;
  std::vector<OpInfo> ops_;
};

// What a describer's field() and property() give back, to say more about the field just described.
class FieldOptions {
 public:
  explicit FieldOptions(FieldInfo& field) : field_(&field) {}
  // The numbers the field accepts (every number of a vector or a list); content outside them is
  // clamped into them with a warning. Speeds, sizes, radii, times and counts have one, so that a
  // file cannot turn positions into NaN.
  FieldOptions& range(double min, double max);

 private:
  FieldInfo* field_;
};

}  // namespace bw
