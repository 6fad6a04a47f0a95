#pragma once

// Component descriptions: the one place where the names used in content files meet the code.
//
// Each component type that scenes and templates may add, and each plain record they may fill in,
// describes itself once, in its own .cpp, at namespace scope (inside `namespace bw`):
//
//   BW_COMPONENT(ArchetypeMove) {
//     d.base<Behaviour>();                               // Behaviour's described fields and operations too
//     d.field("MoveSpeed", &ArchetypeMove::MoveSpeed);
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
// The same descriptions write components back out (ComponentTypes::dump), so what a content file
// can say and what the game state dump shows are the same.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace bw {

class AudioClip;
class ComponentType;
class ContentContext;
class ContentDocument;
class Material;
struct ContentNode;
class Sprite;
struct FontName;

// Where a value sits in its file, as a JSON pointer ("/objects/0/components/2/MoveSpeed"). Places
// form a chain through their parents, which must outlive them.
// The numbers a field accepts; a number outside them is clamped into them with a warning.
struct ValueRange {
  double min = 0;
  double max = 0;
};

struct ContentPlace {
  static constexpr std::size_t kNoIndex = std::size_t(-1);
  const ContentPlace* parent = nullptr;
  std::string_view key;          // a member's name
  std::size_t index = kNoIndex;  // or an array element's index
  std::string str() const;       // "/" for the file itself
};

// One value of a content file being read. A read that meets a bad value reports it (once, as
// "file: place: expected ..., got ...") and leaves its destination as it was; the caller then sees
// failed(). Readers of parts of a value (elements, members) refer to their parent and live only
// during the read.
class ValueReader {
 public:
  ValueReader(const ContentDocument& document, const ContentNode& node, ContentContext& context, ContentPlace place);

  bool isNull() const;
  bool isBool() const;
  bool isNumber() const;
  bool isInteger() const;
  bool isString() const;
  bool isArray() const;
  bool isObject() const;

  // The value as that kind; otherwise reports "expected <what>" and gives nothing. A number that is
  // not finite (1e999) is refused too.
  std::optional<bool> boolean(std::string_view what = "true or false");
  std::optional<double> number(std::string_view what = "a number");
  std::optional<long long> integer(std::string_view what = "a whole number");
  std::optional<std::string> string(std::string_view what = "a string");
  // True for an array (an object); otherwise reports "expected <what>".
  bool array(std::string_view what = "a list");
  bool object(std::string_view what = "an object");

  // Elements of an array or members of an object.
  std::size_t size() const;
  ValueReader element(std::size_t index) const;
  bool has(std::string_view key) const;
  // A member (the last one of that name); reading a missing one reports it as missing.
  ValueReader member(std::string_view key) const;
  // Member names in file order.
  std::vector<std::string_view> keys() const;
  // The i-th member, its name and value, in file order.
  std::string_view keyAt(std::size_t index) const;
  ValueReader memberAt(std::size_t index) const;
  // True when the i-th member's name comes again later in the object (only the last one counts).
  bool repeatedLater(std::size_t index) const;
  // The string of a reference object such as {"sprite": "Hero/idle"}; otherwise reports
  // "expected <what>" (which should show the shape).
  std::optional<std::string> tagged(std::string_view key, std::string_view what);

  // Reports "expected <expected>, got <the value>".
  void fail(std::string_view expected);
  // Reports the message as it stands.
  void reject(std::string_view message);
  // The range the numbers of this value (and of its elements and members) must lie in, or null;
  // `field` names the field in the warning.
  void setRange(const ValueRange* range, std::string_view field) {
    range_ = range;
    rangeField_ = field;
  }
  const ValueRange* range() const { return range_; }
  // `v` clamped into the range, with a warning when it lies outside it.
  double clamped(double v);

  // A part of this value was reported already; the value as a whole is bad.
  void markFailed() const { failed_ = true; }
  bool failed() const { return failed_; }

  std::string place() const { return place_.str(); }
  ContentContext& context() const { return *context_; }
  const ContentNode& node() const { return *node_; }
  const ContentDocument& document() const { return *document_; }

  // Asks for the object at `path` (from the file's root object) once every object of the file
  // exists; `resolve` then stores it in `dest` (null for "no object") and returns what the object
  // lacks, or nothing. `dest` must stay where it is until the file is built.
  using Resolve = std::string (*)(void* dest, SceneObject* object);
  void deferRef(std::string path, void* dest, Resolve resolve);

 private:
  ValueReader(const ContentDocument* document, const ContentNode* node, ContentContext* context,
              const ContentPlace* parent, std::string_view key, std::size_t index);
  // A part of this value, in the same range.
  ValueReader child(const ContentNode* node, std::string_view key, std::size_t index) const;

  const ContentDocument* document_;
  const ContentNode* node_;
  ContentContext* context_;
  ContentPlace place_;
  const ValueRange* range_ = nullptr;
  std::string_view rangeField_;
  mutable bool failed_ = false;
};

// Writes one value (for dumping components).
class ValueWriter {
 public:
  explicit ValueWriter(nlohmann::json& out) : out_(&out) {}
  void null();
  void boolean(bool v);
  void integer(long long v);
  void number(double v);
  // A float written with the fewest digits that read back as the same float (0.1, not 0.10000000149).
  void number(float v);
  void string(std::string_view v);
  // An empty array (an empty object), to be filled with element() (member()).
  void array();
  void object();
  // Appends an element to an array.
  ValueWriter element();
  ValueWriter member(std::string_view key);
  // A reference object {"<key>": "<value>"}.
  void tagged(std::string_view key, std::string_view value);
  nlohmann::json& json() { return *out_; }

 private:
  nlohmann::json* out_;
};

// How values of a C++ type are read from and written to content files. A specialisation has
//   static void read(ValueReader& in, T& out);        // on a bad value: report, leave `out` alone
//   static void write(const T& value, ValueWriter& out);
// The primary template handles described records.
template <class T, class Enable = void>
struct ContentValue;

#define BW_CONTENT_VALUE(Type)                              \
  template <>                                               \
  struct ContentValue<Type> {                               \
    static void read(ValueReader& in, Type& out);           \
    static void write(const Type& value, ValueWriter& out); \
  }

BW_CONTENT_VALUE(bool);
BW_CONTENT_VALUE(int);
BW_CONTENT_VALUE(float);
BW_CONTENT_VALUE(double);
BW_CONTENT_VALUE(std::string);
BW_CONTENT_VALUE(Vector2);
BW_CONTENT_VALUE(Vector3);
BW_CONTENT_VALUE(Color);
BW_CONTENT_VALUE(Quaternion);
BW_CONTENT_VALUE(FontName);
BW_CONTENT_VALUE(ObjectTemplate);
BW_CONTENT_VALUE(std::shared_ptr<Sprite>);
BW_CONTENT_VALUE(std::shared_ptr<AudioClip>);
BW_CONTENT_VALUE(std::shared_ptr<Material>);
// A list of pictures, or all pictures of a folder: {"sprites": "Villagers/1"}.
BW_CONTENT_VALUE(std::vector<std::shared_ptr<Sprite>>);

// A value handed to a UI operation: from the wiring's "arg", or from the widget (a slider's
// value, a toggle's state) when the wiring gives none.
using ActionValue = std::variant<std::monostate, bool, int, float, std::string>;

// Converts an ActionValue to an operation's parameter type. Whole numbers pass as floats, whole
// floats as ints; enums take their names or numbers; nothing else converts.
template <class A, class Enable = void>
struct ActionArg;
#define BW_ACTION_ARG(Type)                                \
  template <>                                              \
  struct ActionArg<Type> {                                 \
    static std::optional<Type> from(const ActionValue& v); \
    static const char* what();                             \
  }
BW_ACTION_ARG(bool);
BW_ACTION_ARG(int);
BW_ACTION_ARG(float);
BW_ACTION_ARG(double);
BW_ACTION_ARG(std::string);
#undef BW_ACTION_ARG

// One call of the UI wiring: an operation of a component on an object of the same file.
//   {"target": "MenuUI", "component": "MenuUI", "op": "CloseMainMenu", "arg": "Settings"}
// "target" is a path from the file's root object, like references; "component" may be left out
// when the target has one described component with that operation; "arg" may be left out.
struct UiAction {
  Ref<SceneObject> target;
  const ComponentType* component = nullptr;
  std::string op;
  ActionValue arg;

  // Calls the operation with `arg`, or with `fromWidget` when the action has no arg of its own.
  // A target that is gone or lacks the component gets one warning per call and nothing more.
  bool invoke(const ActionValue& fromWidget = {}) const;
};

// What a widget runs when it fires (a button's onClick, a slider's onValueChanged): the wired
// actions in order, then listeners added from code.
class UiActions {
 public:
  using Listener = std::function<void(const ActionValue&)>;

  void add(UiAction action) { actions_.push_back(std::move(action)); }
  void listen(Listener listener) { listeners_.push_back(std::move(listener)); }
  void clear() {
    actions_.clear();
    listeners_.clear();
  }
  // Runs every action and listener, even when one of them changes this list.
  void invoke(const ActionValue& fromWidget = {}) const;

  const std::vector<UiAction>& actions() const { return actions_; }
  std::size_t size() const { return actions_.size() + listeners_.size(); }
  bool empty() const { return size() == 0; }

 private:
  template <class T, class E>
  friend struct ContentValue;
  std::vector<UiAction> actions_;
  std::vector<Listener> listeners_;
};

BW_CONTENT_VALUE(UiAction);
BW_CONTENT_VALUE(UiActions);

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

template <class T>
class TypeDescriber;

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

  // {"type": name, field: value, ...} of a component, through its description.
  static nlohmann::json dump(const Component& c);

  // Path of an object from its root ("Canvas/HP BG/HP" for a root named "Canvas").
  static std::string pathOf(const SceneObject& object);
  // Name for messages: the described name, or the C++ name.
  static std::string label(std::type_index type);

  // Used by the templates below.
  static ComponentType& add(std::string name, std::type_index type, ComponentType::Hooks hooks);
  static void addEnum(std::type_index type, std::vector<std::pair<std::string, long long>> names);
  static const std::vector<std::pair<std::string, long long>>* enumNames(std::type_index type);
};

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

// Values that are filled in after the file is built, so they need a place that stays put.
template <class T>
constexpr bool holdsRefs() {
  if constexpr (IsRef<T>::value || std::is_same_v<T, UiAction> || std::is_same_v<T, UiActions>) {
    return true;
  } else if constexpr (IsVector<T>::value) {
    return holdsRefs<typename T::value_type>();
  } else {
    return false;
  }
}

template <class V>
void recordTypesOf(std::vector<std::type_index>& out) {
  if constexpr (IsVector<V>::value) {
    recordTypesOf<typename V::value_type>(out);
  } else if constexpr (requires { typename ContentValue<V>::IsRecord; }) {
    out.push_back(typeid(V));
  }
}

void readRecord(ValueReader& in, std::type_index type, void* out);
// Reads the members of an object as fields of `type` into `self`, passing over the key `skip`.
void readFields(ValueReader& in, const ComponentType& type, void* self, std::string_view skip);
void writeRecord(std::type_index type, const void* value, ValueWriter& out);
bool readEnum(ValueReader& in, std::type_index type, long long& out);
void writeEnum(std::type_index type, long long value, ValueWriter& out);
std::optional<long long> enumFromAction(std::type_index type, const ActionValue& v);
void readRef(ValueReader& in, void* dest, ValueReader::Resolve resolve);
void writeRef(const Object* target, ValueWriter& out);
void readList(ValueReader& in, std::size_t& count);
std::string missingComponent(std::type_index type);

template <class T>
std::string resolveRef(void* dest, SceneObject* object) {
  auto& ref = *static_cast<Ref<T>*>(dest);
  if (!object) {
    ref = nullptr;
    return {};
  }
  if constexpr (std::is_base_of_v<T, SceneObject>) {
    ref = Ref<T>(object);
  } else {
    T* c = object->getComponent<T>();
    if (!c) return missingComponent(typeid(T));
    ref = Ref<T>(c);
  }
  return {};
}

}  // namespace detail

// Described records: a JSON object of the record's fields.
template <class T, class Enable>
struct ContentValue {
  static_assert(std::is_class_v<T> && !detail::IsSharedPtr<T>::value,
                "no ContentValue for this type: specialise ContentValue<T>, or describe the type with BW_RECORD");
  using IsRecord = void;
  static void read(ValueReader& in, T& out) { detail::readRecord(in, typeid(T), &out); }
  static void write(const T& value, ValueWriter& out) { detail::writeRecord(typeid(T), &value, out); }
};

template <class E>
struct ContentValue<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(ValueReader& in, E& out) {
    long long v = 0;
    if (detail::readEnum(in, typeid(E), v)) out = static_cast<E>(v);
  }
  static void write(const E& value, ValueWriter& out) {
    detail::writeEnum(typeid(E), static_cast<long long>(value), out);
  }
};

// A list; a bad element is reported and left out, the others are kept.
template <class T>
struct ContentValue<std::vector<T>, void> {
  static void read(ValueReader& in, std::vector<T>& out) {
    std::size_t n = 0;
    detail::readList(in, n);
    if (in.failed()) return;
    std::vector<T> items;
    // Reserved up front: elements that hold references must not move once read.
    items.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      ValueReader el = in.element(i);
      if constexpr (std::is_same_v<T, bool>) {
        bool v = false;
        ContentValue<bool>::read(el, v);
        if (!el.failed()) items.push_back(v);
      } else {
        items.emplace_back();
        ContentValue<T>::read(el, items.back());
        if (el.failed()) items.pop_back();
      }
    }
    out = std::move(items);
  }
  static void write(const std::vector<T>& value, ValueWriter& out) {
    out.array();
    for (const auto& v : value) {
      ValueWriter el = out.element();
      if constexpr (std::is_same_v<T, bool>) {
        ContentValue<bool>::write(bool(v), el);
      } else {
        ContentValue<T>::write(v, el);
      }
    }
  }
};

// {"ref": "Canvas/HP BG/HP"}: an object of the same file, or for a component type the component
// of that type on it; {"ref": null} or null for none.
template <class T>
struct ContentValue<Ref<T>, void> {
  static void read(ValueReader& in, Ref<T>& out) { detail::readRef(in, &out, &detail::resolveRef<T>); }
  static void write(const Ref<T>& value, ValueWriter& out) { detail::writeRef(value.get(), out); }
};

template <class E>
struct ActionArg<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::optional<E> from(const ActionValue& v) {
    auto n = detail::enumFromAction(typeid(E), v);
    if (!n) return std::nullopt;
    return static_cast<E>(*n);
  }
  static const char* what() { return "a name or number of the enum"; }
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
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      hooks.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
    hooks.self = [](Component& c) -> void* { return dynamic_cast<T*>(&c); };
    hooks.findOn = [](const SceneObject& o) -> Component* { return o.getComponent<T>(); };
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
