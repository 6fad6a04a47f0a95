/*
 * Converts an action's variant value to the exact parameter type of the operation being called. An
 * empty result means the value does not fit, and the caller then refuses the call; the texts from
 * what() end up in OpInfo::argument.
 */
#include "platform/describe/ActionValue.h"

#include <cmath>

namespace bw {

std::optional<bool> ActionArg<bool>::from(const ActionValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  return std::nullopt;
}
const char* ActionArg<bool>::what() { return "true or false"; }

std::optional<int> ActionArg<int>::from(const ActionValue& v) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  // A float must be whole: 3.0 gives 3, 3.5 gives nothing. The bound keeps the cast within int,
  // where overflow would be undefined; it also stops infinity, while NaN already fails the
  // equality.
  if (auto* f = std::get_if<float>(&v); f && *f == std::floor(*f) && std::fabs(*f) < 2e9f) return int(*f);
  return std::nullopt;
}
const char* ActionArg<int>::what() { return "a whole number"; }

std::optional<float> ActionArg<float>::from(const ActionValue& v) {
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* i = std::get_if<int>(&v)) return float(*i);
  return std::nullopt;
}
const char* ActionArg<float>::what() { return "a number"; }

std::optional<double> ActionArg<double>::from(const ActionValue& v) {
  // Takes the float route, so ints lose precision beyond 2^24: 16777217 arrives as 16777216.
  if (auto f = ActionArg<float>::from(v)) return double(*f);
  return std::nullopt;
}
const char* ActionArg<double>::what() { return "a number"; }

std::optional<std::string> ActionArg<std::string>::from(const ActionValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}
const char* ActionArg<std::string>::what() { return "a string"; }

}  // namespace bw
