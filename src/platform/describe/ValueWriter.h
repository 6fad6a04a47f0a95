#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace bw {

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

}  // namespace bw
