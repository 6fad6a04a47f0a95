/*
 * Turns JSON text into a tree of Json values that tests can read, compare and write out again.
 * ContentDocument does the parsing, and JsonBuilder copies its nodes, so the result owns its data
 * and outlives the document. Reading a value as the wrong kind records a test failure but still
 * returns something, and a missing key or index gives a shared null, so chained lookups can go on.
 * The compact writer also supplies the text shown in those failures.
 */
#include "support/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/json/ContentDocument.h"

namespace bw::test {

// Keeps only a reference to the document, so it must not outlive it; parse uses it as a temporary.
class JsonBuilder {
 public:
  explicit JsonBuilder(const ContentDocument& doc) : doc_(doc) {}

  Json build(const ContentNode& n) const {
    Json j;
    switch (n.kind) {
      // Sets nothing, which relies on a new Json being null already.
      case ContentNode::Kind::Null:
        break;
      case ContentNode::Kind::Bool:
        j.kind_ = Json::Kind::Bool;
        j.boolean_ = n.boolean;
        break;
      case ContentNode::Kind::Integer:
        j.kind_ = Json::Kind::Number;
        j.integer_ = true;
        j.number_ = double(n.integer);
        // Keeps the bits of a negative number: -1 is stored as 18446744073709551615. The unsigned_
        // flag, left unset here, tells the two apart, and number_ may be rounded beyond 2^53.
        j.whole_ = static_cast<unsigned long long>(n.integer);
        break;
      case ContentNode::Kind::Unsigned:
        j.kind_ = Json::Kind::Number;
        j.integer_ = true;
        j.number_ = double(n.unsignedInteger);
        j.whole_ = n.unsignedInteger;
        j.unsigned_ = true;
        break;
      case ContentNode::Kind::Float:
        j.kind_ = Json::Kind::Number;
        j.number_ = n.number;
        break;
      case ContentNode::Kind::String:
        j.kind_ = Json::Kind::String;
        j.text_ = std::string(doc_.string(n));
        break;
      case ContentNode::Kind::Array: {
        j.kind_ = Json::Kind::Array;
        const ContentMember* parts = doc_.parts(n);
        j.elements_.reserve(n.size);
        for (std::uint32_t i = 0; i < n.size; ++i) j.elements_.push_back(build(parts[i].value));
        break;
      }
      case ContentNode::Kind::Object: {
        j.kind_ = Json::Kind::Object;
        const ContentMember* parts = doc_.parts(n);
        j.members_.reserve(n.size);
        // Members keep the order of the text, and repeated keys are all kept, so size() counts
        // each of them.
        for (std::uint32_t i = 0; i < n.size; ++i)
          j.members_.emplace_back(std::string(doc_.key(parts[i])), build(parts[i].value));
        break;
      }
    }
    return j;
  }

 private:
  const ContentDocument& doc_;
};

Json Json::parse(std::string_view text) {
  ContentDocument doc;
  std::string error;
  // Bad text gives a Discarded value holding the parser's message, which keeps it distinct from a
  // valid null.
  if (!doc.parse(text, error)) {
    Json j;
    j.kind_ = Kind::Discarded;
    j.text_ = std::move(error);
    return j;
  }
  return JsonBuilder(doc).build(doc.root());
}

const Json& Json::null() {
  static const Json none;
  return none;
}

const std::string& Json::emptyText() {
  static const std::string empty;
  return empty;
}

void Json::wrongKind(const char* wanted) const {
  // ADD_FAILURE does not end the test, so every caller must still return a value. The quoted JSON
  // is cut at 200 characters to keep the message readable.
  ADD_FAILURE() << "expected " << wanted << " in the JSON, found " << text().substr(0, 200);
}

bool Json::boolean() const {
  if (kind_ != Kind::Bool) wrongKind("true or false");
  return boolean_;
}

double Json::number() const {
  if (kind_ != Kind::Number) wrongKind("a number");
  return number_;
}

long long Json::integer() const {
  if (kind_ != Kind::Number) wrongKind("a number");
  // Repeating the kind check avoids a second failure for a value that isn't a number at all. A
  // float without a fraction passes, so 2.0 gives 2, while 2.5 is reported and then cut to 2.
  if (kind_ == Kind::Number && !integer_ && std::trunc(number_) != number_) wrongKind("an integer");
  return wholeValue();
}

long long Json::wholeValue() const {
  if (integer_) return static_cast<long long>(whole_);
  // Converting a double outside the range of long long is undefined in C++, so anything from
  // 9.2e18 up, just below 2^63, gives 0 instead.
  return std::isfinite(number_) && std::fabs(number_) < 9.2e18 ? static_cast<long long>(number_) : 0;
}

const std::string& Json::string() const {
  if (kind_ != Kind::String) wrongKind("a text");
  return kind_ == Kind::String ? text_ : emptyText();
}

std::size_t Json::size() const {
  if (kind_ == Kind::Array) return elements_.size();
  if (kind_ == Kind::Object) return members_.size();
  return 0;
}

bool Json::contains(std::string_view key) const {
  for (const auto& m : members_)
    if (m.first == key) return true;
  return false;
}

const Json& Json::operator[](std::string_view key) const {
  // Searching from the back makes the last of repeated keys win: {"a":1,"a":2} gives 2 for "a".
  for (auto it = members_.rbegin(); it != members_.rend(); ++it)
    if (it->first == key) return it->second;
  return null();
}

const Json& Json::operator[](std::size_t index) const {
  return kind_ == Kind::Array && index < elements_.size() ? elements_[index] : null();
}

// Works on a copy and removes every member with that key, at this level only; nested objects keep
// theirs.
Json Json::without(std::string_view key) const {
  Json j = *this;
  j.members_.clear();
  for (const auto& m : members_)
    if (m.first != key) j.members_.push_back(m);
  return j;
}

namespace {

void quote(std::string& out, const std::string& s) {
  out += '"';
  // As plain char, the bytes of non-ASCII UTF-8 text could be negative and fall under the 0x20
  // test below. Unsigned, they pass through unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
}

}  // namespace

void Json::write(std::string& out, const Json& j) {
  switch (j.kind()) {
    case Json::Kind::Null:
      out += "null";
      break;
    case Json::Kind::Discarded:
      // Not valid JSON on purpose of form: parsing this text again gives a Discarded value, not a
      // string.
      out += "<not JSON>";
      break;
    case Json::Kind::Bool:
      out += j.boolean() ? "true" : "false";
      break;
    case Json::Kind::Number: {
      char buf[32];
      if (j.isInteger() && j.unsigned_)
        std::snprintf(buf, sizeof buf, "%llu", j.whole_);
      else if (j.isInteger())
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(j.whole_));
      else
        std::snprintf(buf, sizeof buf, "%.17g", j.number());
      out += buf;
      break;
    }
    case Json::Kind::String:
      quote(out, j.string());
      break;
    case Json::Kind::Array: {
      out += '[';
      bool first = true;
      for (const Json& e : j) {
        if (!first) out += ',';
        first = false;
        write(out, e);
      }
      out += ']';
      break;
    }
    case Json::Kind::Object: {
      out += '{';
      bool first = true;
      for (const auto& [key, value] : j.members()) {
        if (!first) out += ',';
        first = false;
        quote(out, key);
        out += ':';
        write(out, value);
      }
      out += '}';
      break;
    }
  }
}

std::string Json::text() const {
  std::string out;
  Json::write(out, *this);
  return out;
}

bool operator==(const Json& a, const Json& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Json::Kind::Null:
      return true;
    case Json::Kind::Discarded:
      // Like NaN, a failed parse equals nothing, not even itself, so two broken texts can't pass
      // as a match.
      return false;
    case Json::Kind::Bool:
      return a.boolean_ == b.boolean_;
    // Signed 5 and unsigned 5 are equal, but -1 and 18446744073709551615 are not, although their
    // bits match: the flags differ and the value is not below 2^63.
    case Json::Kind::Number:
      // The same bits are the same number unless one is a negative number and the other is not.
      if (a.integer_ && b.integer_)
        return a.whole_ == b.whole_ && (a.unsigned_ == b.unsigned_ || a.whole_ < (1ull << 63));
      // Reached when at least one side is a float, so 1 equals 1.0.
      return a.number_ == b.number_;
    case Json::Kind::String:
      return a.text_ == b.text_;
    case Json::Kind::Array:
      return a.elements_ == b.elements_;
    // Order counts here: {"a":1,"b":2} differs from {"b":2,"a":1}.
    case Json::Kind::Object:
      return a.members_ == b.members_;
  }
  return false;
}

}  // namespace bw::test
