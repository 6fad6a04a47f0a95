#pragma once

#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"

namespace bw {

// A value tween's update: an operation taking the tween's current value, bound through a Ref so
// that it is skipped once its receiver no longer exists. The parameter may be any arithmetic type;
// integers get the value rounded to the nearest whole number.
//   TweenUpdate::bind(this, &Meter::AdjustSpellLevel)  (or a Ref<Meter> to another meter)
class TweenUpdate {
 public:
  TweenUpdate() = default;

  template <class T, class C, class P>
  requires std::is_base_of_v<C, T> && std::is_base_of_v<Object, T> && std::is_arithmetic_v<std::remove_cvref_t<P>>
  static TweenUpdate bind(Ref<T> receiver, void (C::*op)(P)) {
    using V = std::remove_cvref_t<P>;
    return TweenUpdate(Ref<Object>(receiver), [op](Object& o, float value) {
      if constexpr (std::is_integral_v<V>) {
        (static_cast<T&>(o).*op)(static_cast<V>(std::lround(value)));
      } else {
        (static_cast<T&>(o).*op)(static_cast<V>(value));
      }
    });
  }

  template <class T, class C, class P>
  static TweenUpdate bind(T* receiver, void (C::*op)(P)) {
    return bind(Ref<T>(receiver), op);
  }

  explicit operator bool() const { return bool(call_); }
  // Hands the value to the operation; false when there is none or its receiver is gone.
  bool operator()(float value) const;

 private:
  TweenUpdate(Ref<Object> receiver, std::function<void(Object&, float)> call)
      : receiver_(receiver), call_(std::move(call)) {}

  Ref<Object> receiver_;
  std::function<void(Object&, float)> call_;
};

}  // namespace bw
