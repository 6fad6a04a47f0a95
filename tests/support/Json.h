#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw::test {

// A JSON value read through the engine's own content reader, for tests that look into what the
// program wrote (the state dump, saved preferences, analytics lines) without the JSON library.
// Reading never throws: text that is not JSON gives a value for which isDiscarded() holds, and a
// missing key or element reads as null.
class Json {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object, Discarded };
  using Member = std::pair<std::string, Json>;

  Json() = default;
  static Json parse(std::string_view text);

  Kind kind() const { return kind_; }
  bool isDiscarded() const { return kind_ == Kind::Discarded; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isNumber() const { return kind_ == Kind::Number; }
  // A number written without a fraction or exponent.
  bool isInteger() const { return kind_ == Kind::Number && integer_; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }

  // An array's elements, an object's members; 0 for anything else.
  std::size_t size() const;
  bool contains(std::string_view key) const;
  // The last member of that name, or null.
  const Json& operator[](std::string_view key) const;
  const Json& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  const Json& operator[](std::size_t index) const;
  const Json& operator[](int index) const { return (*this)[std::size_t(index)]; }
  const Json& front() const { return (*this)[std::size_t(0)]; }
  const Json& back() const { return size() ? (*this)[size() - 1] : null(); }
  // An array's elements (an empty list for anything else), for range-for.
  const std::vector<Json>& elements() const { return elements_; }
  std::vector<Json>::const_iterator begin() const { return elements_.begin(); }
  std::vector<Json>::const_iterator end() const { return elements_.end(); }
  // An object's members in the order of the text.
  const std::vector<Member>& members() const { return members_; }

  // The value as a bool, number, integer or text. Without a fallback, a value of another kind (a
  // missing member reads as null) fails the running test, as reading a field the program did not
  // write should; with one, the fallback is given instead.
  bool boolean() const;
  bool boolean(bool otherwise) const { return kind_ == Kind::Bool ? boolean_ : otherwise; }
  double number() const;
  double number(double otherwise) const { return kind_ == Kind::Number ? number_ : otherwise; }
  long long integer() const;
  long long integer(long long otherwise) const { return kind_ == Kind::Number ? wholeValue() : otherwise; }
  const std::string& string() const;
  std::string string(std::string otherwise) const { return kind_ == Kind::String ? text_ : otherwise; }

  // A member's value, or `otherwise` when the object has no such member of that kind.
  std::string value(std::string_view key, const char* otherwise) const { return (*this)[key].string(otherwise); }
  bool value(std::string_view key, bool otherwise) const { return (*this)[key].boolean(otherwise); }
  long long value(std::string_view key, int otherwise) const { return (*this)[key].integer(otherwise); }
  // The same object without its members of that name.
  Json without(std::string_view key) const;

  // The value as compact JSON text; objects keep the order of their members.
  std::string text() const;

  // Numbers equal by value, whether written with a fraction or not.
  friend bool operator==(const Json& a, const Json& b);
  friend bool operator!=(const Json& a, const Json& b) { return !(a == b); }
  friend bool operator==(const Json& a, std::string_view s) { return a.isString() && a.text_ == s; }
  friend bool operator==(const Json& a, const char* s) { return a == std::string_view(s); }
  friend bool operator==(const Json& a, const std::string& s) { return a == std::string_view(s); }
  friend bool operator==(const Json& a, double n) { return a.isNumber() && a.number_ == n; }
  friend bool operator==(const Json& a, int n) { return a == double(n); }
  friend bool operator==(const Json& a, bool b) { return a.isBool() && a.boolean_ == b; }
  template <typename T>
  friend bool operator!=(const Json& a, const T& b) {
    return !(a == b);
  }
  friend std::ostream& operator<<(std::ostream& out, const Json& j) { return out << j.text(); }

 private:
  friend class JsonBuilder;
  static const Json& null();
  static const std::string& emptyText();
  // An integer's value; a number with a fraction cut to one (0 past what long long holds).
  long long wholeValue() const;
  static void write(std::string& out, const Json& j);
  // Fails the running test: this value is not of the kind asked for.
  void wrongKind(const char* wanted) const;

  Kind kind_ = Kind::Null;
  bool boolean_ = false;
  bool integer_ = false;
  double number_ = 0;
  unsigned long long whole_ = 0;  // an integer's own bits (a negative one as two's complement)
  bool unsigned_ = false;         // whole_ read as written without a sign, past what long long holds
  std::string text_;
  std::vector<Json> elements_;
  std::vector<Member> members_;
};

}  // namespace bw::test
