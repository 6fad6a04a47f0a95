/*
 * Builds a JSON tree through small handles, each pointing at one node, where a write replaces what
 * the node held. An element's handle must be used before the next element is added, since growing
 * the array can move its nodes.
 */
#include "platform/describe/ValueWriter.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace bw {

namespace {
nlohmann::json& at(void* out) { return *static_cast<nlohmann::json*>(out); }
}  // namespace

void ValueWriter::null() { at(out_) = nullptr; }
void ValueWriter::boolean(bool v) { at(out_) = v; }
void ValueWriter::integer(long long v) { at(out_) = v; }
void ValueWriter::number(double v) {
  if (std::isfinite(v)) {
    at(out_) = v;
  } else {
    at(out_) = nullptr;
  }
}
void ValueWriter::number(float v) {
  if (!std::isfinite(v)) {
    at(out_) = nullptr;
    return;
  }
  // Widening 0.1f directly would show up as 0.10000000149011612. The shortest text that gives back
  // the float is "0.1", and the double read from that is stored.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  at(out_) = std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}
void ValueWriter::string(std::string_view v) { at(out_) = std::string(v); }
void ValueWriter::array() { at(out_) = nlohmann::json::array(); }
void ValueWriter::object() { at(out_) = nlohmann::json::object(); }
ValueWriter ValueWriter::element() {
  if (!at(out_).is_array()) at(out_) = nlohmann::json::array();
  // The new element is null until something is written through its handle.
  at(out_).push_back(nullptr);
  return ValueWriter(at(out_).back());
}
ValueWriter ValueWriter::member(std::string_view key) {
  if (!at(out_).is_object()) at(out_) = nlohmann::json::object();
  return ValueWriter(at(out_)[std::string(key)]);
}
void ValueWriter::tagged(std::string_view key, std::string_view value) {
  at(out_) = nlohmann::json::object();
  at(out_)[std::string(key)] = std::string(value);
}

}  // namespace bw
