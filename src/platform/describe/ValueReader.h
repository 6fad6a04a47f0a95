#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class ContentContext;
class ContentDocument;
class SceneObject;
struct ContentNode;

// Where a value sits in its file, as a JSON pointer ("/objects/0/components/2/MoveSpeed"). Places
// form a chain through their parents, which must outlive them.
// The numbers a field accepts; a number outside them is clamped into them with a warning.
struct ValueRange {
  double min = 0;
  double max = 0;
};

struct ContentPlace {
  static constexpr std::size_t kNoIndex = std::size_t(-1);
  const ContentPlace* parent = nullptr;
  std::string_view key;          // a member's name
  std::size_t index = kNoIndex;  // or an array element's index
  std::string str() const;       // "/" for the file itself
};

// One value of a content file being read. A read that meets a bad value reports it (once, as
// "file: place: expected ..., got ...") and leaves its destination as it was; the caller then sees
// failed(). Readers of parts of a value (elements, members) refer to their parent and live only
// during the read.
class ValueReader {
 public:
  ValueReader(const ContentDocument& document, const ContentNode& node, ContentContext& context, ContentPlace place);

  bool isNull() const;
  bool isBool() const;
  bool isNumber() const;
  bool isInteger() const;
  bool isString() const;
  bool isArray() const;
  bool isObject() const;

  // The value as that kind; otherwise reports "expected <what>" and gives nothing. A number that is
  // not finite (1e999) is refused too.
  std::optional<bool> boolean(std::string_view what = "true or false");
  std::optional<double> number(std::string_view what = "a number");
  std::optional<long long> integer(std::string_view what = "a whole number");
  std::optional<std::string> string(std::string_view what = "a string");
  // True for an array (an object); otherwise reports "expected <what>".
  bool array(std::string_view what = "a list");
  bool object(std::string_view what = "an object");

  // Elements of an array or members of an object.
  std::size_t size() const;
  ValueReader element(std::size_t index) const;
  bool has(std::string_view key) const;
  // A member (the last one of that name); reading a missing one reports it as missing.
  ValueReader member(std::string_view key) const;
  // Member names in file order.
  std::vector<std::string_view> keys() const;
  // The i-th member, its name and value, in file order.
  std::string_view keyAt(std::size_t index) const;
  ValueReader memberAt(std::size_t index) const;
  // For each member in file order, whether its name comes again later in the object (only the last
  // one counts); one pass over the object, however many members it has.
  std::vector<bool> repeatedLater() const;
  // The string of a reference object such as {"sprite": "Hero/idle"}; otherwise reports
  // "expected <what>" (which should show the shape).
  std::optional<std::string> tagged(std::string_view key, std::string_view what);

  // Reports "expected <expected>, got <the value>".
  void fail(std::string_view expected);
  // Reports the message as it stands.
  void reject(std::string_view message);
  // The range the numbers of this value (and of its elements and members) must lie in, or null;
  // `field` names the field in the warning.
  void setRange(const ValueRange* range, std::string_view field) {
    range_ = range;
    rangeField_ = field;
  }
  const ValueRange* range() const { return range_; }
  // `v` clamped into the range, with a warning when it lies outside it.
  double clamped(double v);

  // A part of this value was reported already; the value as a whole is bad.
  void markFailed() const { failed_ = true; }
  bool failed() const { return failed_; }

  std::string place() const { return place_.str(); }
  ContentContext& context() const { return *context_; }
  const ContentNode& node() const { return *node_; }
  const ContentDocument& document() const { return *document_; }

  // Asks for the object at `path` (from the file's root object) once every object of the file
  // exists; `resolve` then stores it in `dest` (null for "no object") and returns what the object
  // lacks, or nothing. `dest` must stay where it is until the file is built.
  using Resolve = std::string (*)(void* dest, SceneObject* object);
  void deferRef(std::string path, void* dest, Resolve resolve);

 private:
  ValueReader(const ContentDocument* document, const ContentNode* node, ContentContext* context,
              const ContentPlace* parent, std::string_view key, std::size_t index);
  // A part of this value, in the same range.
  ValueReader child(const ContentNode* node, std::string_view key, std::size_t index) const;

  const ContentDocument* document_;
  const ContentNode* node_;
  ContentContext* context_;
  ContentPlace place_;
  const ValueRange* range_ = nullptr;
  std::string_view rangeField_;
  mutable bool failed_ = false;
};

}  // namespace bw
