/*
 * Gives typed access to one node of a content document and reports what does not fit. A failed
 * read warns through the context with the value's place and sets the failed flag of this reader
 * alone, so code that reads a child has to ask that child. Children copy the number range of their
 * parent and point back at its place, which is how a message gets its full path; a parent must
 * therefore outlive its children.
 */
#include "platform/describe/ValueReader.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/describe/ContentContext.h"
#include "platform/json/ContentDocument.h"
#include "platform/json/ContentText.h"

namespace bw {

using Kind = ContentNode::Kind;

namespace {

// Stands in for absent elements and members, so that node_ always points at something. Being
// static, it outlives the readers that refer to it.
const ContentNode& nullNode() {
  static const ContentNode n{};
  return n;
}

}  // namespace

std::string ContentPlace::str() const {
  std::vector<const ContentPlace*> chain;
  // Walks from the value up to the root, so the chain is reversed below. A root without key or
  // index is left out, as it would add an empty step; a nested member with an empty name is kept.
  for (const ContentPlace* p = this; p; p = p->parent)
    if (p->parent || !p->key.empty() || p->index != kNoIndex) chain.push_back(p);
  if (chain.empty()) return "/";
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    out += '/';
    if ((*it)->index != kNoIndex) {
      out += std::to_string((*it)->index);
    } else {
      for (char c : (*it)->key) {
        // JSON pointers use '/' as separator and '~' as escape, so both are replaced inside a
        // name: the member "a/b" of element 0 gives "/0/a~1b".
        if (c == '~') {
          out += "~0";
        } else if (c == '/') {
          out += "~1";
        } else {
          out += c;
        }
      }
    }
  }
  return out;
}

ValueReader::ValueReader(const ContentDocument& document, const ContentNode& node, ContentContext& context,
                         ContentPlace place)
    : document_(&document), node_(&node), context_(&context), place_(place) {}

ValueReader::ValueReader(const ContentDocument* document, const ContentNode* node, ContentContext* context,
                         const ContentPlace* parent, std::string_view key, std::size_t index)
    : document_(document), node_(node), context_(context), place_{parent, key, index} {}

bool ValueReader::isNull() const { return node_->kind == Kind::Null; }
bool ValueReader::isBool() const { return node_->kind == Kind::Bool; }
bool ValueReader::isNumber() const {
  return node_->kind == Kind::Integer || node_->kind == Kind::Unsigned || node_->kind == Kind::Float;
}
bool ValueReader::isInteger() const { return node_->kind == Kind::Integer || node_->kind == Kind::Unsigned; }
bool ValueReader::isString() const { return node_->kind == Kind::String; }
bool ValueReader::isArray() const { return node_->kind == Kind::Array; }
bool ValueReader::isObject() const { return node_->kind == Kind::Object; }

void ValueReader::fail(std::string_view expected) {
  failed_ = true;
  std::string msg = "expected ";
  msg += expected;
  msg += ", got ";
  msg += describeValue(*document_, *node_);
  context_->warn(place(), msg);
}

void ValueReader::reject(std::string_view message) {
  failed_ = true;
  context_->warn(place(), message);
}

std::optional<bool> ValueReader::boolean(std::string_view what) {
  if (!isBool()) {
    fail(what);
    return std::nullopt;
  }
  return node_->boolean;
}

std::optional<double> ValueReader::number(std::string_view what) {
  // The kind is tested first, so numberOf sees only numbers, and infinities never reach the
  // clamping.
  if (!isNumber() || !std::isfinite(numberOf(*node_))) {
    fail(what);
    return std::nullopt;
  }
  return clamped(numberOf(*node_));
}

// Both bounds are allowed values. With a range of 0..10, 12 gives a warning and 10, but the read
// does not count as failed. The range must have min no greater than max, as std::clamp requires.
double ValueReader::clamped(double v) {
  if (!range_ || (v >= range_->min && v <= range_->max)) return v;
  double to = std::clamp(v, range_->min, range_->max);
  context_->warn(place(), std::string(rangeField_) + " " + numberText(v) + " is outside " + numberText(range_->min) +
                              ".." + numberText(range_->max) + ", clamped to " + numberText(to));
  return to;
}

std::optional<long long> ValueReader::integer(std::string_view what) {
  // Ranges of whole-number fields have whole bounds, so a clamped number stays whole.
  if (node_->kind == Kind::Integer) {
    // Without a range the integer skips the trip through double, which would round values above
    // 2^53.
    if (!range_) return node_->integer;
    return static_cast<long long>(clamped(double(node_->integer)));
  }
  if (node_->kind == Kind::Float) {
    double d = node_->number;
    // A number written as 3.0 passes as 3, while 2.5 is refused. The limit lies just under 2^53,
    // up to which a double holds every whole number exactly.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return static_cast<long long>(clamped(d));
  }
  fail(what);
  return std::nullopt;
}

std::optional<std::string> ValueReader::string(std::string_view what) {
  if (!isString()) {
    fail(what);
    return std::nullopt;
  }
  return std::string(document_->string(*node_));
}

bool ValueReader::array(std::string_view what) {
  if (isArray()) return true;
  fail(what);
  return false;
}

bool ValueReader::object(std::string_view what) {
  if (isObject()) return true;
  fail(what);
  return false;
}

// Gives 0 for a single value, so a loop over its parts does nothing.
std::size_t ValueReader::size() const { return isArray() || isObject() ? node_->size : 0; }

ValueReader ValueReader::child(const ContentNode* node, std::string_view key, std::size_t index) const {
  // Hands out the address of this reader's own place, so the child must not be used after this
  // reader is gone. The range goes along so that the numbers in a list are held to the range of
  // their field.
  ValueReader r(document_, node, context_, &place_, key, index);
  r.range_ = range_;
  r.rangeField_ = rangeField_;
  return r;
}

ValueReader ValueReader::element(std::size_t index) const {
  const ContentNode* e = isArray() && index < node_->size ? &document_->parts(*node_)[index].value : &nullNode();
  return child(e, {}, index);
}

bool ValueReader::has(std::string_view key) const { return isObject() && document_->find(*node_, key); }

ValueReader ValueReader::member(std::string_view key) const {
  const ContentNode* v = isObject() ? document_->find(*node_, key) : nullptr;
  // The place keeps a view of `key`, not a copy, so the caller's characters must last as long as
  // the returned reader. A missing member still carries the name that was asked for.
  return child(v ? v : &nullNode(), key, ContentPlace::kNoIndex);
}

std::vector<std::string_view> ValueReader::keys() const {
  std::vector<std::string_view> out;
  if (!isObject()) return out;
  const ContentMember* parts = document_->parts(*node_);
  for (std::uint32_t i = 0; i < node_->size; ++i) out.push_back(document_->key(parts[i]));
  return out;
}

std::string_view ValueReader::keyAt(std::size_t index) const {
  if (!isObject() || index >= node_->size) return {};
  return document_->key(document_->parts(*node_)[index]);
}

ValueReader ValueReader::memberAt(std::size_t index) const {
  if (!isObject() || index >= node_->size) return child(&nullNode(), {}, index);
  const ContentMember& m = document_->parts(*node_)[index];
  return child(&m.value, document_->key(m), ContentPlace::kNoIndex);
}

std::vector<bool> ValueReader::repeatedLater() const {
  if (!isObject()) return {};
  const ContentMember* parts = document_->parts(*node_);
  std::vector<bool> out(node_->size, false);
  std::unordered_set<std::string_view> later;
  later.reserve(node_->size);
  // Runs from the last member to the first; a name already in the set was seen further down. The
  // names a, b, a give true, false, false.
  for (std::size_t j = node_->size; j-- > 0;) out[j] = !later.insert(document_->key(parts[j])).second;
  return out;
}

// Returns nothing for a null, for {"<key>": null} and for a bad value; only the last sets
// failed(). A second member beside the key makes the value bad.
std::optional<std::string> ValueReader::tagged(std::string_view key, std::string_view what) {
  if (isNull()) return std::nullopt;
  if (isObject() && node_->size == 1) {
    const ContentMember& m = document_->parts(*node_)[0];
    if (document_->key(m) == key) {
      if (m.value.kind == Kind::Null) return std::nullopt;
      if (m.value.kind == Kind::String) return std::string(document_->string(m.value));
    }
  }
  fail(what);
  return std::nullopt;
}

void ValueReader::deferRef(std::string path, void* dest, Resolve resolve) {
  // The place is turned into text now, because the chain of readers behind it is gone by the time
  // the reference is resolved.
  context_->defer(std::move(path), dest, resolve, place());
}

}  // namespace bw
