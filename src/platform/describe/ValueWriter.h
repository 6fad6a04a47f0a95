#pragma once

#include <string_view>

namespace bw {

// Writes one value (for dumping components) into an nlohmann::json. The JSON type is not named here,
// so that a component's file, which sees this header through its description, includes no JSON
// header.
class ValueWriter {
 public:
  template <class Json>
  requires requires { typename Json::value_t; }
  explicit ValueWriter(Json& out) : out_(&out) {}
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

 private:
  void* out_;
};

}  // namespace bw
