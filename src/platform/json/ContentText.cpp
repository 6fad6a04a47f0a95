/*
 * Turns parsed values into short texts for messages. describeValue() starts describeInto() on an
 * empty string; the recursion appends to that one string, and its length so far decides when to
 * stop. Scalars go through scalarText(), while strings and keys are quoted and escaped by
 * jsonString().
 */
#include "platform/json/ContentText.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/json/ContentDocument.h"

namespace bw {

using Kind = ContentNode::Kind;

namespace {

std::string jsonString(std::string_view s) {
  // With `replace`, invalid UTF-8 becomes a replacement character instead of an exception.
  // scalarText() relies on this, as its cut at 40 bytes can split a character.
  return nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string scalarText(const ContentDocument& doc, const ContentNode& n) {
  switch (n.kind) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return n.boolean ? "true" : "false";
    case Kind::Integer:
      return std::to_string(n.integer);
    case Kind::Unsigned:
      return std::to_string(n.unsignedInteger);
    case Kind::Float:
      return nlohmann::json(n.number).dump();
    case Kind::String: {
      std::string_view s = doc.string(n);
      if (s.size() <= 40) return jsonString(s);
      std::string out = jsonString(s.substr(0, 40));
      // Goes in before the closing quote, so the dots stand inside the quotes.
      out.insert(out.size() - 1, "...");
      return out;
    }
    default:
      return {};
  }
}

// A short, bounded picture of a value for messages: scalars as JSON, containers shortened.
void describeInto(const ContentDocument& doc, const ContentNode& n, std::string& out, int depth) {
  // A soft bound, tested before a piece is added: the last piece may run past it.
  constexpr std::size_t kMax = 60;
  if (out.size() > kMax) return;
  if (n.kind != Kind::Array && n.kind != Kind::Object) {
    out += scalarText(doc, n);
    return;
  }
  bool isObject = n.kind == Kind::Object;
  // Two levels are written out and the third is shortened: [[[1]]] gives [[[...]]].
  if (depth > 1) {
    out += isObject ? "{...}" : "[...]";
    return;
  }
  out += isObject ? '{' : '[';
  const ContentMember* parts = doc.parts(n);
  for (std::uint32_t i = 0; i < n.size; ++i) {
    if (i) out += ", ";
    if (out.size() > kMax) {
      out += "...";
      break;
    }
    if (isObject) {
      out += jsonString(doc.key(parts[i]));
      out += ": ";
    }
    describeInto(doc, parts[i].value, out, depth + 1);
  }
  out += isObject ? '}' : ']';
}

}  // namespace

std::string numberText(double v) {
  // Below 1e15 the cast cannot overflow and a whole double is exact: 3.0 gives "3", 0.5 stays
  // "0.5". NaN and infinity fail the test and go to the library, which writes null.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return nlohmann::json(v).dump();
}

std::string describeValue(const ContentDocument& doc, const ContentNode& n) {
  std::string out;
  describeInto(doc, n, out, 0);
  return out;
}

// Adds the quotes alone; unlike jsonString(), it escapes nothing inside.
std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

double numberOf(const ContentNode& n) {
  switch (n.kind) {
    case Kind::Integer:
      return double(n.integer);
    case Kind::Unsigned:
      return double(n.unsignedInteger);
    case Kind::Float:
      return n.number;
    default:
      return 0;
  }
}

}  // namespace bw
