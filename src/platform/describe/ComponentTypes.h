#pragma once

// Component descriptions: the one place where the names used in content files meet the code.
//
// Each component type that scenes and templates may add, and each plain record they may fill in,
// describes itself once, in its own .cpp, at namespace scope (inside `namespace bw`):
//
//   BW_COMPONENT(ArchetypeMove) {
//     d.base<Behaviour>();                               // Behaviour's described fields and operations too
//     d.field("MoveSpeed", &ArchetypeMove::MoveSpeed).range(0, 1000);  // numbers outside: clamped, warned
//     d.field("Dir", &ArchetypeMove::Dir);               // an enum: by name or by number
//     d.enumValues<ArchetypeMove::Dirs>({{"Up", ArchetypeMove::Dirs::Up}, {"Down", ArchetypeMove::Dirs::Down}});
//     d.op("Stop", &ArchetypeMove::Stop);                // a public operation without argument
//   }
//   BW_COMPONENT(MenuUI) {
//     d.op("CloseMainMenu", &MenuUI::CloseMainMenu);     // one bool, int, float, string or enum argument
//   }
//   BW_RECORD(SpawnerPrefab) {                           // a plain struct that is a field value
//     d.field("Prefab", &SpawnerPrefab::Prefab);
//   }
//
// The content name is the C++ name as written. For a qualified type, or a content name that
// differs, use the function form:
//   [[maybe_unused]] static const bool described =
//       ComponentTypes::describe<Foo::Bar>("Bar", [](TypeDescriber<Foo::Bar>& d) { ... });
// A described component type needs a public default constructor to be added from content; a
// base meant only to be inherited from says `d.baseOnly()`. Fields are written while the object
// is still a detached tree, before it joins the scene, so creation steps already see the values of
// the file. `d.property(name, getter, setter)` goes through accessors instead (engine components
// whose setters keep something up to date). Fields and operations are looked up by name, the
// type's own first, then its base's.
//
// Value kinds a field may hold: bool, int, float, double, std::string, enums, Vector3, Vector2,
// Color, Quaternion (euler degrees), FontName, ObjectTemplate, std::shared_ptr<Sprite | AudioClip |
// Material>, Ref<SceneObject>, Ref<T> of a component type, UiActions, described records, and
// std::vector of any of these. Another type becomes a value kind by specialising ContentValue<T>:
// declare it next to the type with BW_CONTENT_VALUE(T) and define read and write in a .cpp with
// what ValueReader and ValueWriter offer.
//
// The same descriptions write components back out (ComponentDump), so what a content file
// can say and what the game state dump shows are the same.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/describe/ActionValue.h"
#include "platform/describe/ComponentType.h"
#include "platform/describe/ContentValue.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace bw {

template <class T>
class TypeDescriber;

// The registry of descriptions. Descriptions are made during static initialisation; lookups are
// meant for after it (bases are found by type when first needed, so the order in which files
// describe their types does not matter).
class ComponentTypes {
 public:
  template <class T, class Fn>
  static bool describe(std::string name, Fn&& describeFields);

  // Names of an enum's values, for reading by name and writing back. Numbers outside the list are
  // refused once a list is given.
  template <class E>
  static void describeEnum(std::initializer_list<std::pair<std::string_view, E>> values) {
    static_assert(std::is_enum_v<E>);
    std::vector<std::pair<std::string, long long>> names;
    for (auto& [n, v] : values) names.emplace_back(std::string(n), static_cast<long long>(v));
    addEnum(typeid(E), std::move(names));
  }

  static const ComponentType* find(std::string_view name);
  static const ComponentType* byType(std::type_index type);
  template <class T>
  static const ComponentType* of() {
    return byType(typeid(T));
  }
  // The description of a component's own (most derived) type.
  static const ComponentType* of(const Component& c) { return byType(typeid(c)); }
  static std::vector<const ComponentType*> all();
  // Faults in the descriptions: a name described twice, a base or record type nobody describes.
  static std::vector<std::string> check();

  // Path of an object from its root ("Canvas/HP BG/HP" for a root named "Canvas").
  static std::string pathOf(const SceneObject& object);
  // Name for messages: the described name, or the C++ name.
  static std::string label(std::type_index type);

  // Used by the templates below.
  static ComponentType& add(std::string name, std::type_index type, ComponentType::Hooks hooks);
  static void addEnum(std::type_index type, std::vector<std::pair<std::string, long long>> names);
  static const std::vector<std::pair<std::string, long long>>* enumNames(std::type_index type);
};

// What a describing function gets: `d` in BW_COMPONENT / BW_RECORD.
template <class T>
class TypeDescriber {
 public:
  explicit TypeDescriber(ComponentType& type) : type_(type) {}

  // Inherits the described fields and operations of a described base class.
  template <class B>
  void base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "base<B>() needs a base class of the type");
    type_.setBase(typeid(B), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
  }
  // The type is a base for others and is never added from content on its own.
  void baseOnly() { type_.setBaseOnly(); }

  template <class V, class C>
  requires std::is_base_of_v<C, T> FieldOptions field(std::string name, V C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](void* self, ValueReader& in) { ContentValue<V>::read(in, static_cast<T*>(self)->*member); };
    f.write = [member](const void* self, ValueWriter& out) {
      ContentValue<V>::write(static_cast<const T*>(self)->*member, out);
    };
    detail::recordTypesOf<V>(f.records);
    return FieldOptions(type_.addField(std::move(f)));
  }

  // A field reached through a getter and a setter. References need a real field (they are filled
  // in after the file is built).
  template <class G, class S, class C1, class C2>
  requires std::is_base_of_v<C1, T> && std::is_base_of_v<C2, T> FieldOptions property(std::string name,
                                                                                      G (C1::*getter)() const,
                                                                                      void (C2::*setter)(S)) {
    using V = std::remove_cvref_t<G>;
    static_assert(!detail::holdsRefs<V>(), "references and UI wiring must be plain fields");
    FieldInfo f;
    f.name = std::move(name);
    f.read = [getter, setter](void* self, ValueReader& in) {
      T& t = *static_cast<T*>(self);
      V value = (t.*getter)();
      ContentValue<V>::read(in, value);
      if (!in.failed()) (t.*setter)(std::move(value));
    };
    f.write = [getter](const void* self, ValueWriter& out) {
      ContentValue<V>::write((static_cast<const T*>(self)->*getter)(), out);
    };
    detail::recordTypesOf<V>(f.records);
    return FieldOptions(type_.addField(std::move(f)));
  }

  template <class R, class C>
  requires std::is_base_of_v<C, T>
  void op(std::string name, R (C::*fn)()) {
    addOp(std::move(name), [fn](T& t) { (t.*fn)(); });
  }
  template <class R, class C>
  requires std::is_base_of_v<C, T>
  void op(std::string name, R (C::*fn)() const) {
    addOp(std::move(name), [fn](T& t) { (t.*fn)(); });
  }
  template <class R, class C, class A>
  requires std::is_base_of_v<C, T>
  void op(std::string name, R (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    OpInfo o;
    o.name = std::move(name);
    o.argument = ActionArg<Arg>::what();
    o.call = [fn](void* self, const ActionValue& v) {
      auto a = ActionArg<Arg>::from(v);
      if (!a) return false;
      (static_cast<T*>(self)->*fn)(*a);
      return true;
    };
    o.accepts = [](const ActionValue& v) { return ActionArg<Arg>::from(v).has_value(); };
    type_.addOp(std::move(o));
  }

  template <class E>
  void enumValues(std::initializer_list<std::pair<std::string_view, E>> values) {
    ComponentTypes::describeEnum<E>(values);
  }

 private:
  template <class Fn>
  void addOp(std::string name, Fn fn) {
    OpInfo o;
    o.name = std::move(name);
    o.call = [fn](void* self, const ActionValue&) {
      fn(*static_cast<T*>(self));
      return true;
    };
    o.accepts = [](const ActionValue&) { return true; };
    type_.addOp(std::move(o));
  }

  ComponentType& type_;
};

template <class T, class Fn>
bool ComponentTypes::describe(std::string name, Fn&& describeFields) {
  ComponentType::Hooks hooks;
  if constexpr (std::is_base_of_v<Component, T>) {
    hooks.component = true;
    Component::nameType(typeid(T), name);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      hooks.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
    hooks.self = [](Component& c) -> void* { return dynamic_cast<T*>(&c); };
    hooks.findOn = [](const SceneObject& o) -> Component* { return o.component<T>(); };
  }
  TypeDescriber<T> d(add(std::move(name), typeid(T), hooks));
  describeFields(d);
  return true;
}

}  // namespace bw

#define BW_DESCRIBE_TYPE_(Type, Check)                                                                         \
  static void bwDescribe_##Type(::bw::TypeDescriber<Type>& d);                                                 \
  static_assert(Check, "BW_COMPONENT is for components, BW_RECORD for plain records");                         \
  [[maybe_unused]] static const bool bwDescribed_##Type =                                                      \
      ::bw::ComponentTypes::describe<Type>(#Type, [](::bw::TypeDescriber<Type>& d) { bwDescribe_##Type(d); }); \
  static void bwDescribe_##Type([[maybe_unused]] ::bw::TypeDescriber<Type>& d)

// Describes a component type (see the top of this file).
#define BW_COMPONENT(Type) BW_DESCRIBE_TYPE_(Type, (std::is_base_of_v<::bw::Component, Type>))
// Describes a plain record used as a field value.
#define BW_RECORD(Type) BW_DESCRIBE_TYPE_(Type, (!std::is_base_of_v<::bw::Component, Type>))
