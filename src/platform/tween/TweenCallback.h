#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"

namespace bw {

// A tween's completion: an operation of a scene object or component, bound through a Ref so that it
// is skipped once its receiver no longer exists. The operation takes nothing, or one argument fixed
// when the callback is bound:
//   TweenCallback::bind(this, &Meter::RotateDone)
//   TweenCallback::bind(Ref<Meter>(meter), &Meter::SpellLevelAdjusted, isFull)
class TweenCallback {
 public:
  TweenCallback() = default;

  template <class T, class C>
  requires std::is_base_of_v<C, T> && std::is_base_of_v<Object, T>
  static TweenCallback bind(Ref<T> receiver, void (C::*op)()) {
    return TweenCallback(Ref<Object>(receiver), [op](Object& o) { (static_cast<T&>(o).*op)(); });
  }
  template <class T, class C, class P, class A>
  requires std::is_base_of_v<C, T> && std::is_base_of_v<Object, T> &&
      std::is_constructible_v<std::remove_cvref_t<P>, A &&> static TweenCallback
      bind(Ref<T> receiver, void (C::*op)(P), A&& argument) {
    return TweenCallback(Ref<Object>(receiver), [op, arg = std::remove_cvref_t<P>(std::forward<A>(argument))](
                                                    Object& o) { (static_cast<T&>(o).*op)(arg); });
  }

  // The same from inside the receiver: TweenCallback::bind(this, &Meter::RotateDone).
  template <class T, class C>
  static TweenCallback bind(T* receiver, void (C::*op)()) {
    return bind(Ref<T>(receiver), op);
  }
  template <class T, class C, class P, class A>
  static TweenCallback bind(T* receiver, void (C::*op)(P), A&& argument) {
    return bind(Ref<T>(receiver), op, std::forward<A>(argument));
  }

  explicit operator bool() const { return bool(call_); }
  // Runs the operation; false when there is none or its receiver is gone.
  bool operator()() const;

 private:
  TweenCallback(Ref<Object> receiver, std::function<void(Object&)> call)
      : receiver_(receiver), call_(std::move(call)) {}

  Ref<Object> receiver_;
  std::function<void(Object&)> call_;
};

}  // namespace bw
