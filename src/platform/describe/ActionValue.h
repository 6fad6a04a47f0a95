#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>

namespace bw {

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

namespace detail {
std::optional<long long> enumFromAction(std::type_index type, const ActionValue& v);
}  // namespace detail

template <class E>
struct ActionArg<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::optional<E> from(const ActionValue& v) {
    auto n = detail::enumFromAction(typeid(E), v);
    if (!n) return std::nullopt;
    return static_cast<E>(*n);
  }
  static const char* what() { return "a name or number of the enum"; }
};

}  // namespace bw
