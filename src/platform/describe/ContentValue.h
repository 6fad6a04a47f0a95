#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/describe/ValueReader.h"
#include "platform/describe/ValueWriter.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace bw {

class AudioClip;
class ComponentType;
class Material;
class Object;
class Sprite;
class UiActions;
struct FontName;
struct UiAction;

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
    T* c = object->component<T>();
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

}  // namespace bw
