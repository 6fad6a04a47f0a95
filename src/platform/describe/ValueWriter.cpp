#include "platform/describe/ValueWriter.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace bw {

void ValueWriter::null() { *out_ = nullptr; }
void ValueWriter::boolean(bool v) { *out_ = v; }
void ValueWriter::integer(long long v) { *out_ = v; }
void ValueWriter::number(double v) {
  if (std::isfinite(v)) {
    *out_ = v;
  } else {
    *out_ = nullptr;
  }
}
void ValueWriter::number(float v) {
  if (!std::isfinite(v)) {
    *out_ = nullptr;
    return;
  }
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  *out_ = std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}
void ValueWriter::string(std::string_view v) { *out_ = std::string(v); }
void ValueWriter::array() { *out_ = nlohmann::json::array(); }
void ValueWriter::object() { *out_ = nlohmann::json::object(); }
ValueWriter ValueWriter::element() {
  if (!out_->is_array()) *out_ = nlohmann::json::array();
  out_->push_back(nullptr);
  return ValueWriter(out_->back());
}
ValueWriter ValueWriter::member(std::string_view key) {
  if (!out_->is_object()) *out_ = nlohmann::json::object();
  return ValueWriter((*out_)[std::string(key)]);
}
void ValueWriter::tagged(std::string_view key, std::string_view value) {
  *out_ = nlohmann::json::object();
  (*out_)[std::string(key)] = std::string(value);
}

}  // namespace bw
