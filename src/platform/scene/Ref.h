#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/scene/Object.h"

namespace bw {

// Thrown when code dereferences a Ref whose object no longer exists.
class DeadReference : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A weak handle to a scene object or component. Equals nullptr once its object is gone;
// dereferencing it then throws DeadReference instead of touching freed memory.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {
    if (object) {
      slot_ = static_cast<const Object*>(object)->handleSlot();
      generation_ = static_cast<const Object*>(object)->handleGeneration();
    }
  }
  Ref(T& object) : Ref(&object) {}
  template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>)
  Ref(const Ref<U>& other) : slot_(other.slot_), generation_(other.generation_) {}

  // The object, or null when it no longer exists.
  T* get() const {
    Object* o = Object::lookup(slot_, generation_);
    if constexpr (std::is_same_v<T, Object>) {
      return o;
    } else {
      return static_cast<T*>(o);
    }
  }
  T* operator->() const { return checked(); }
  T& operator*() const { return *checked(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }

  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return get() == nullptr ? o.get() == nullptr : (slot_ == o.slot_ && generation_ == o.generation_);
  }
  bool operator==(const T* p) const { return get() == p; }

  // The same handle seen as another type; null if the object is not a U.
  template <class U>
  Ref<U> as() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  std::uint64_t key() const { return (std::uint64_t(slot_) << 32) | generation_; }

 private:
  template <class U>
  friend class Ref;

  T* checked() const {
    T* p = get();
    if (!p) throw DeadReference("dereferenced a reference to an object that no longer exists");
    return p;
  }

  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace bw
