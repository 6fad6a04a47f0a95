/*
 * Reads component fields, records and UI wiring from parsed content documents and writes them back
 * as JSON, guided by type descriptions in one registry. The descriptions are added during static
 * initialisation, and check() can report their faults afterwards. readFields() looks up the
 * description of each member of an object, up through the base types, and hands the value to its
 * reader. An unfit value is reported with its place and marks its reader failed, while the fields
 * after it are still read. References to other objects are handed to the context with a
 * destination address, which has to stay valid until they are resolved.
 */
#include "platform/content/ComponentTypes.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/audio/AudioClip.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/io/Log.h"
#include "platform/io/ResourcePath.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Behaviour.h"

namespace bw {

namespace {

// byName owns the descriptions and byType points to the same ones. They are held through
// unique_ptr, so pointers handed out stay good while the maps grow. The transparent comparison
// lets find() search by string_view without building a string.
struct Registry {
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName;
  std::unordered_map<std::type_index, ComponentType*> byType;
  std::unordered_map<std::type_index, std::vector<std::pair<std::string, long long>>> enums;
  std::vector<std::string> faults;
};

// Built on first use: descriptions arrive from static initialisers of any file, in any order.
Registry& registry() {
  static Registry r;
  return r;
}

using Kind = ContentNode::Kind;

// Quotes and escapes a string for a message. Bytes that are not valid UTF-8 are replaced, where
// the default handler would throw, so a warning about a damaged string can still be written.
std::string jsonString(std::string_view s) {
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
      // The cut is at 40 bytes and may split a character of several bytes; jsonString() then
      // replaces the broken part.
      std::string out = jsonString(s.substr(0, 40));
      // Goes in before the closing quote, so the shortened text still reads as one quoted string.
      out.insert(out.size() - 1, "...");
      return out;
    }
    default:
      return {};
  }
}

// A short, bounded picture of a value for messages: scalars as JSON, containers shortened.
void describeInto(const ContentDocument& doc, const ContentNode& n, std::string& out, int depth) {
  // A soft limit, tested before a part is added and not within it, so the text can run somewhat
  // past it.
  constexpr std::size_t kMax = 60;
  if (out.size() > kMax) return;
  if (n.kind != Kind::Array && n.kind != Kind::Object) {
    out += scalarText(doc, n);
    return;
  }
  bool isObject = n.kind == Kind::Object;
  // Two levels are spelled out and deeper containers are shortened: {"a": [1, [2]]} is described
  // as {"a": [1, [...]]}.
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

// A number as a file would say it: whole numbers without a fraction, others as JSON writes them.
std::string numberText(double v) {
  // The bound keeps the cast within long long. 3.0 gives "3", while 0.5 is left to the JSON
  // writer.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return nlohmann::json(v).dump();
}

std::string describe(const ContentDocument& doc, const ContentNode& n) {
  std::string out;
  describeInto(doc, n, out, 0);
  return out;
}

// Falls back to the raw name when demangling fails. The buffer comes from malloc, so it has to go
// back through free, which also accepts null. A leading "bw::" is dropped to match how types are
// named in content.
std::string demangle(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : name;
  std::free(d);
  if (out.rfind("bw::", 0) == 0) out.erase(0, 4);
  return out;
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Stands in for elements and members that do not exist, so a ValueReader has a node to point at in
// that case too. It is static because readers keep its address.
const ContentNode& nullNode() {
  static const ContentNode n{};
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Places, readers, writers

std::string ContentPlace::str() const {
  // Places link from the inside out, so they are collected first and then walked backwards. A root
  // with neither key nor index adds nothing to the path.
  std::vector<const ContentPlace*> chain;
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
        // Escapes as JSON Pointer does, so a slash inside a key is not taken for a separator: key
        // "a/b" in element 2 of "list" gives /list/2/a~1b.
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

// Used for children. The place keeps a pointer to the parent's place, which lives inside the
// parent reader, so the parent has to outlive its children for as long as they report anything.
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

// For values of the wrong form: the message is completed with a short picture of what was found.
// When the form is right but the content is not, reject() passes on its message as it stands.
void ValueReader::fail(std::string_view expected) {
  failed_ = true;
  std::string msg = "expected ";
  msg += expected;
  msg += ", got ";
  msg += describe(*document_, *node_);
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

namespace {
// Gives 0 for anything that is not a number, so callers test isNumber() first.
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
}  // namespace

std::optional<double> ValueReader::number(std::string_view what) {
  // Infinite and NaN values are refused before clamping; otherwise infinity would quietly become a
  // bound of the range.
  if (!isNumber() || !std::isfinite(numberOf(*node_))) {
    fail(what);
    return std::nullopt;
  }
  return clamped(numberOf(*node_));
}

// Being out of range is not a failure: the reader warns and goes on with the nearest bound. With a
// range of 0..1, a value of 1.5 is reported and read as 1. Both bounds belong to the range.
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
    if (!range_) return node_->integer;
    return static_cast<long long>(clamped(double(node_->integer)));
  }
  if (node_->kind == Kind::Float) {
    double d = node_->number;
    // A whole number written with a fraction is accepted: 3.0 reads as 3, while 3.5 fails. The
    // limit of 9e15 lies just below 2^53, up to which a double holds whole numbers exactly.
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

std::size_t ValueReader::size() const { return isArray() || isObject() ? node_->size : 0; }

// Passes the range on, so a range set on a vector or list field holds for the numbers inside it,
// and warnings about those still name the field.
ValueReader ValueReader::child(const ContentNode* node, std::string_view key, std::size_t index) const {
  ValueReader r(document_, node, context_, &place_, key, index);
  r.range_ = range_;
  r.rangeField_ = rangeField_;
  return r;
}

ValueReader ValueReader::element(std::size_t index) const {
  // An index past the end gives a reader on a null value instead of an invalid pointer. Reading a
  // number from it then fails with "got null".
  const ContentNode* e = isArray() && index < node_->size ? &document_->parts(*node_)[index].value : &nullNode();
  return child(e, {}, index);
}

bool ValueReader::has(std::string_view key) const { return isObject() && document_->find(*node_, key); }

// An absent member and an explicit null look the same through the reader returned. Callers that
// must tell them apart ask has() first.
ValueReader ValueReader::member(std::string_view key) const {
  const ContentNode* v = isObject() ? document_->find(*node_, key) : nullptr;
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

// Looks ahead only, so of several equal keys the last one answers false. readFields() uses this to
// keep the last and reject those before it.
bool ValueReader::repeatedLater(std::size_t index) const {
  if (!isObject() || index >= node_->size) return false;
  const ContentMember* parts = document_->parts(*node_);
  std::string_view k = document_->key(parts[index]);
  for (std::size_t j = index + 1; j < node_->size; ++j)
    if (document_->key(parts[j]) == k) return true;
  return false;
}

// Reads the form {"key": "value"} with exactly one member. An empty result has two meanings: null,
// either bare or as the member's value, stands for a deliberate "none", and anything else unfit is
// a failure. Callers therefore ask failed() before they treat an empty result as none.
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

// `dest` is kept as a bare address, so whatever it points to must neither move nor be destroyed
// before the context resolves the path.
void ValueReader::deferRef(std::string path, void* dest, Resolve resolve) {
  context_->defer(std::move(path), dest, resolve, place());
}

void ValueWriter::null() { *out_ = nullptr; }
void ValueWriter::boolean(bool v) { *out_ = v; }
void ValueWriter::integer(long long v) { *out_ = v; }
// JSON has no way to write infinity or NaN, so both become null.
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
  // Takes the shortest digits that identify the float and reads them back as a double. Widening
  // directly would write 0.1f as 0.10000000149011612 instead of 0.1. to_chars adds no terminating
  // zero, hence the string built from its end pointer.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  *out_ = std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}
void ValueWriter::string(std::string_view v) { *out_ = std::string(v); }
void ValueWriter::array() { *out_ = nlohmann::json::array(); }
void ValueWriter::object() { *out_ = nlohmann::json::object(); }
// Anything that is not yet an array is replaced by an empty one. The writer returned points into
// the array's storage, which may move when the next element is added, so finish one element before
// asking for another.
ValueWriter ValueWriter::element() {
  if (!out_->is_array()) *out_ = nlohmann::json::array();
  out_->push_back(nullptr);
  return ValueWriter(out_->back());
}
// A key that exists already gives back its slot, so a second write replaces the first value.
// ComponentType::writeFields() relies on this for redefined fields.
ValueWriter ValueWriter::member(std::string_view key) {
  if (!out_->is_object()) *out_ = nlohmann::json::object();
  return ValueWriter((*out_)[std::string(key)]);
}
void ValueWriter::tagged(std::string_view key, std::string_view value) {
  *out_ = nlohmann::json::object();
  (*out_)[std::string(key)] = std::string(value);
}

// ---------------------------------------------------------------------------------------------
// Built-in value kinds

void ContentValue<bool>::read(ValueReader& in, bool& out) {
  // On failure `out` keeps what it held, so a field with a bad value stays as it was before
  // reading. The number, string and vector readers below do the same.
  if (auto v = in.boolean()) out = *v;
}
void ContentValue<bool>::write(const bool& value, ValueWriter& out) { out.boolean(value); }

void ContentValue<int>::read(ValueReader& in, int& out) {
  auto v = in.integer();
  if (!v) return;
  // integer() works in long long, so the width is tested here: 3000000000 is a whole number but
  // does not fit and is refused, not cut off.
  if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) {
    in.fail("a whole number that fits 32 bits");
    return;
  }
  out = int(*v);
}
void ContentValue<int>::write(const int& value, ValueWriter& out) { out.integer(value); }

void ContentValue<float>::read(ValueReader& in, float& out) {
  if (auto v = in.number()) {
    // 1e39 is finite as a double but larger than any float, and converting it would be undefined.
    if (std::fabs(*v) > std::numeric_limits<float>::max()) {
      in.fail("a number that fits a float");
      return;
    }
    out = float(*v);
  }
}
void ContentValue<float>::write(const float& value, ValueWriter& out) { out.number(value); }

void ContentValue<double>::read(ValueReader& in, double& out) {
  if (auto v = in.number()) out = *v;
}
void ContentValue<double>::write(const double& value, ValueWriter& out) { out.number(value); }

void ContentValue<std::string>::read(ValueReader& in, std::string& out) {
  if (auto v = in.string()) out = std::move(*v);
}
void ContentValue<std::string>::write(const std::string& value, ValueWriter& out) { out.string(value); }

namespace {

// The i-th element as a number, quietly: the caller reports the value as a whole.
std::optional<double> numberAt(const ValueReader& in, std::size_t i) {
  ValueReader e = in.element(i);
  if (!e.isNumber()) return std::nullopt;
  return numberOf(e.node());
}

// Exactly n numbers, each fitting a float, each clamped into the field's range.
bool readFloats(ValueReader& in, std::size_t n, float* out, std::string_view what) {
  if (!in.isArray() || in.size() != n) {
    in.fail(what);
    return false;
  }
  // Checks the whole array before anything is stored or clamped. [1, "x"] therefore gives one
  // message about the array and leaves no half-read vector.
  for (std::size_t i = 0; i < n; ++i) {
    auto v = numberAt(in, i);
    if (!v || !std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max()) {
      in.fail(what);
      return false;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    ValueReader e = in.element(i);
    // number() cannot come back empty here, since the loop above has accepted this element. It is
    // called for its clamping, and warns at the element's own index.
    out[i] = float(*e.number());
  }
  return true;
}

void writeFloats(ValueWriter& out, std::initializer_list<float> values) {
  out.array();
  for (float v : values) out.element().number(v);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void ContentValue<Vector2>::read(ValueReader& in, Vector2& out) {
  float v[2];
  if (readFloats(in, 2, v, "[x, y]")) out = {v[0], v[1]};
}
void ContentValue<Vector2>::write(const Vector2& value, ValueWriter& out) { writeFloats(out, {value.x, value.y}); }

void ContentValue<Vector3>::read(ValueReader& in, Vector3& out) {
  float v[3];
  if (readFloats(in, 3, v, "[x, y, z]")) out = {v[0], v[1], v[2]};
}
void ContentValue<Vector3>::write(const Vector3& value, ValueWriter& out) {
  writeFloats(out, {value.x, value.y, value.z});
}

void ContentValue<Quaternion>::read(ValueReader& in, Quaternion& out) {
  float v[3];
  // Files hold angles in degrees and the field holds a quaternion, so a range on the field limits
  // the angles, one by one, before the conversion.
  if (readFloats(in, 3, v, "euler angles [x, y, z] in degrees")) out = Quaternion::euler(v[0], v[1], v[2]);
}
void ContentValue<Quaternion>::write(const Quaternion& value, ValueWriter& out) {
  Vector3 e = value.eulerAngles();
  writeFloats(out, {e.x, e.y, e.z});
}

void ContentValue<Color>::read(ValueReader& in, Color& out) {
  constexpr std::string_view what = "a colour: [r, g, b] or [r, g, b, a] with channels 0..1, or \"#rrggbb[aa]\"";
  if (in.isString()) {
    std::string_view s = in.document().string(in.node());
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float ch[4] = {1, 1, 1, 1};
      bool ok = true;
      // Takes two digits per channel: "#ff8000" gives 255/255, 128/255 and 0/255, so 1, about
      // 0.502 and 0. With six digits the loop ends after blue and alpha keeps its 1; eight digits
      // fill alpha too.
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) {
          ok = false;
          break;
        }
        ch[i / 2] = float(hi * 16 + lo) / 255.f;
      }
      if (ok) {
        out = {ch[0], ch[1], ch[2], ch[3]};
        return;
      }
    }
    in.fail(what);
    return;
  }
  float v[4] = {1, 1, 1, 1};
  std::size_t n = in.isArray() ? in.size() : 0;
  if (n != 3 && n != 4) {
    in.fail(what);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    auto c = numberAt(in, i);
    // Channels outside 0..1 are refused, not clamped, and one bad channel refuses the whole
    // colour.
    if (!c || *c < 0 || *c > 1) {
      in.fail(what);
      return;
    }
    v[i] = float(*c);
  }
  out = {v[0], v[1], v[2], v[3]};
}
void ContentValue<Color>::write(const Color& value, ValueWriter& out) {
  writeFloats(out, {value.r, value.g, value.b, value.a});
}

void ContentValue<FontName>::read(ValueReader& in, FontName& out) {
  auto name = in.tagged("font", "a font: {\"font\": \"NotoSans-Regular\"}");
  // An empty name means either null or a failure. Null clears the font, while a failure leaves the
  // field as it was, so the two have to be told apart first.
  if (in.failed()) return;
  if (!name) {
    out = {};
    return;
  }
  std::string problem;
  // The lookup serves as a check that the font can be found; what the field stores is the name.
  if (Resources::findFont(*name, problem).empty()) {
    in.reject(problem);
    return;
  }
  out.name = std::move(*name);
}
void ContentValue<FontName>::write(const FontName& value, ValueWriter& out) {
  if (value.name.empty()) {
    out.null();
  } else {
    out.tagged("font", value.name);
  }
}

void ContentValue<ObjectTemplate>::read(ValueReader& in, ObjectTemplate& out) {
  auto path = in.tagged("template", "a template: {\"template\": \"Path/Of/Template\"}");
  if (in.failed()) return;
  if (!path) {
    out = {};
    return;
  }
  std::string problem;
  ObjectTemplate t = Resources::findTemplate(*path, problem);
  if (!t) {
    // A template file that is not JSON was reported on its own; its users stay quiet.
    if (problem.empty()) {
      // Marks the value failed without a message of its own, so lists and callers can still tell
      // that nothing was read.
      in.markFailed();
    } else {
      in.reject(problem);
    }
    return;
  }
  out = std::move(t);
}
void ContentValue<ObjectTemplate>::write(const ObjectTemplate& value, ValueWriter& out) {
  if (!value) {
    out.null();
  } else {
    out.tagged("template", value.name());
  }
}

void ContentValue<std::shared_ptr<Sprite>>::read(ValueReader& in, std::shared_ptr<Sprite>& out) {
  auto path = in.tagged("sprite", "a picture: {\"sprite\": \"Path/Of/Picture\"}");
  if (in.failed()) return;
  if (!path) {
    out = nullptr;
    return;
  }
  std::string problem;
  auto s = Resources::findSprite(*path, problem);
  if (!s) {
    // A missing picture shows as the checkered placeholder, so the hole is seen on screen too.
    out = Sprite::placeholder();
    in.reject(problem);
    return;
  }
  out = std::move(s);
}
void ContentValue<std::shared_ptr<Sprite>>::write(const std::shared_ptr<Sprite>& value, ValueWriter& out) {
  // Content can name pictures by path alone, so one for which Resources gives no path is written
  // as null.
  std::string path = Resources::pathOf(value.get());
  if (path.empty()) {
    out.null();
  } else {
    out.tagged("sprite", path);
  }
}

void ContentValue<std::vector<std::shared_ptr<Sprite>>>::read(ValueReader& in,
                                                              std::vector<std::shared_ptr<Sprite>>& out) {
  // An object with the key "sprites" takes its pictures from a folder; anything else must be a
  // list. {"sprites": null} empties the field, whereas a folder that yields no pictures is
  // reported and leaves the old list in place.
  if (in.isObject() && in.has("sprites")) {
    auto folder = in.tagged("sprites", "a picture folder: {\"sprites\": \"Path/Of/Folder\"}");
    if (in.failed()) return;
    if (!folder) {
      out.clear();
      return;
    }
    std::string problem;
    auto sprites = Resources::findSprites(*folder, problem);
    if (sprites.empty()) {
      in.reject(problem);
      return;
    }
    out = std::move(sprites);
    return;
  }
  if (!in.array("a list of pictures, or a folder: {\"sprites\": \"Path/Of/Folder\"}")) return;
  std::vector<std::shared_ptr<Sprite>> items;
  for (std::size_t i = 0; i < in.size(); ++i) {
    ValueReader el = in.element(i);
    std::shared_ptr<Sprite> s;
    ContentValue<std::shared_ptr<Sprite>>::read(el, s);
    // A missing picture is left out of the list, although reading it has put the placeholder into
    // `s`. A null entry is no failure and stays as an empty pointer, so it keeps its position.
    if (!el.failed()) items.push_back(std::move(s));
  }
  out = std::move(items);
}
// Writes the pictures one by one, also when they were read from a folder; the folder itself is not
// remembered.
void ContentValue<std::vector<std::shared_ptr<Sprite>>>::write(const std::vector<std::shared_ptr<Sprite>>& value,
                                                               ValueWriter& out) {
  out.array();
  for (const auto& s : value) {
    ValueWriter el = out.element();
    ContentValue<std::shared_ptr<Sprite>>::write(s, el);
  }
}

void ContentValue<std::shared_ptr<AudioClip>>::read(ValueReader& in, std::shared_ptr<AudioClip>& out) {
  auto path = in.tagged("clip", "a sound: {\"clip\": \"Audio/SFX/name\"}");
  if (in.failed()) return;
  if (!path) {
    out = nullptr;
    return;
  }
  std::string problem;
  auto c = Resources::findClip(*path, problem);
  if (!c) {
    in.reject(problem);
    return;
  }
  out = std::move(c);
}
void ContentValue<std::shared_ptr<AudioClip>>::write(const std::shared_ptr<AudioClip>& value, ValueWriter& out) {
  std::string path = Resources::pathOf(value.get());
  if (path.empty()) {
    out.null();
  } else {
    out.tagged("clip", path);
  }
}

void ContentValue<std::shared_ptr<Material>>::read(ValueReader& in, std::shared_ptr<Material>& out) {
  auto name = in.tagged("material", "a material: {\"material\": \"SpriteDefaultMaterial\"}");
  if (in.failed()) return;
  if (!name) {
    out = nullptr;
    return;
  }
  std::string problem;
  auto m = Resources::findMaterial(*name, problem);
  if (!m) {
    in.reject(problem);
    return;
  }
  out = std::move(m);
}
void ContentValue<std::shared_ptr<Material>>::write(const std::shared_ptr<Material>& value, ValueWriter& out) {
  if (!value) {
    out.null();
  } else {
    // Written by the material's own name, which is what findMaterial() looks it up by, not by a
    // path from Resources.
    out.tagged("material", value->name());
  }
}

// ---------------------------------------------------------------------------------------------
// Generic kinds

namespace detail {

std::string missingComponent(std::type_index type) { return "has no " + ComponentTypes::label(type); }

// A value that is not a list gives a count of 0, like an empty list; the reader's failed state
// tells the two apart.
void readList(ValueReader& in, std::size_t& count) { count = in.array("a list") ? in.size() : 0; }

namespace {

// Object paths name objects, so any name is allowed between the slashes; only empty names are not.
std::string objectPathProblem(const std::string& path) {
  // An empty path and "." pass as they are and go on to the resolver like any other path.
  if (path.empty() || path == ".") return {};
  if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
    return "expected an object path such as \"Canvas/HP BG/HP\", got " + inQuotes(path);
  return {};
}

}  // namespace

// Null, bare or as {"ref": null}, is resolved at once with no target. A path is checked here for
// its form alone; the object it names is looked up when the context runs `resolve`, so it need not
// exist while this field is being read.
void readRef(ValueReader& in, void* dest, ValueReader::Resolve resolve) {
  if (in.isNull()) {
    resolve(dest, nullptr);
    return;
  }
  auto path = in.tagged("ref", "a reference: {\"ref\": \"Path/From/Root\"} or {\"ref\": null}");
  if (in.failed()) return;
  if (!path) {
    resolve(dest, nullptr);
    return;
  }
  if (auto p = objectPathProblem(*path); !p.empty()) {
    in.reject(p);
    return;
  }
  in.deferRef(std::move(*path), dest, resolve);
}

// A component is written as the path of the object it sits on. Without a target the result is
// {"ref": null}, which readRef() accepts. The casts give null for a null target, so that case
// needs no test of its own.
void writeRef(const Object* target, ValueWriter& out) {
  const SceneObject* o = dynamic_cast<const SceneObject*>(target);
  if (!o)
    if (auto* c = dynamic_cast<const Component*>(target)) o = &c->object();
  if (!o) {
    out.object();
    out.member("ref").null();
    return;
  }
  out.tagged("ref", ComponentTypes::pathOf(*o));
}

// Reads the members of an object in file order into the fields of `self`. A member that is unknown
// or repeated is reported and passed over, so one mistake does not cost the rest of the object.
// `skip` names a member to pass over silently; when it is empty, none is skipped.
void readFields(ValueReader& in, const ComponentType& type, void* self, std::string_view skip) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    std::string_view key = in.keyAt(i);
    if (!skip.empty() && key == skip) continue;
    ValueReader v = in.memberAt(i);
    // Reading a field twice could leave a reference waiting in a value that was replaced.
    if (in.repeatedLater(i)) {
      v.reject("the field " + inQuotes(key) + " is given again below; this one is left out");
      continue;
    }
    void* at = self;
    // field() also moves `at` to the part of the object that declares the field. A reader for an
    // inherited field expects that address, which can differ from `self`.
    const FieldInfo* f = type.field(key, &at);
    if (!f) {
      std::string fields = type.fieldList();
      v.reject("unknown field " + inQuotes(key) + " of " + type.name() +
               (fields.empty() ? " (it has no fields)" : " (fields: " + fields + ")"));
      continue;
    }
    // Without a range of its own the field gets a null one, which also removes what the reader
    // inherited from an enclosing record.
    v.setRange(f->range ? &*f->range : nullptr, f->name);
    f->read(at, v);
  }
}

void readRecord(ValueReader& in, std::type_index type, void* out) {
  const ComponentType* t = ComponentTypes::byType(type);
  if (!t) {
    in.reject("values of type " + ComponentTypes::label(type) + " cannot be read: the type is not described");
    return;
  }
  if (!in.object("an object with fields of " + t->name())) return;
  readFields(in, *t, out, {});
}

// A type without a description is written as an empty object.
void writeRecord(std::type_index type, const void* value, ValueWriter& out) {
  const ComponentType* t = ComponentTypes::byType(type);
  out.object();
  if (t) t->writeFields(value, out);
}

namespace {
// Three names A, B and C read as "one of A, B or C (or its number)".
std::string enumChoices(const std::vector<std::pair<std::string, long long>>& names) {
  std::string s = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) s += i + 1 == names.size() ? " or " : ", ";
    s += names[i].first;
  }
  return s + " (or its number)";
}
}  // namespace

// Accepts a described name or a whole number. If the type has names, the number has to belong to
// one of them; if it has none, a whole number is taken as it is and a string is refused. `out` is
// set on success only.
bool readEnum(ValueReader& in, std::type_index type, long long& out) {
  const auto* names = ComponentTypes::enumNames(type);
  if (in.isString() && names) {
    std::string_view s = in.document().string(in.node());
    for (auto& [n, v] : *names)
      if (n == s) {
        out = v;
        return true;
      }
  } else if (in.node().kind == ContentNode::Kind::Integer) {
    long long v = in.node().integer;
    if (!names) {
      out = v;
      return true;
    }
    for (auto& [n, value] : *names)
      if (value == v) {
        out = v;
        return true;
      }
  }
  in.fail(names ? enumChoices(*names)
                : "a number (the names of " + ComponentTypes::label(type) + " are not described)");
  return false;
}

void writeEnum(std::type_index type, long long value, ValueWriter& out) {
  // If two names share a value, the one listed first is written. A value without a name is written
  // as its number, which for a type with described names readEnum() would refuse.
  if (const auto* names = ComponentTypes::enumNames(type))
    for (auto& [n, v] : *names)
      if (v == value) {
        out.string(n);
        return;
      }
  out.integer(value);
}

std::optional<long long> enumFromAction(std::type_index type, const ActionValue& v) {
  const auto* names = ComponentTypes::enumNames(type);
  if (auto* s = std::get_if<std::string>(&v)) {
    if (names)
      for (auto& [n, value] : *names)
        if (n == *s) return value;
    return std::nullopt;
  }
  std::optional<long long> n;
  if (auto* i = std::get_if<int>(&v)) n = *i;
  // A float counts when it is whole, so 2.0 selects value 2 and 2.5 nothing. The limit keeps the
  // cast in range.
  if (auto* f = std::get_if<float>(&v); f && *f == std::floor(*f) && std::fabs(*f) < 1e9f) n = (long long)*f;
  // Without names there is nothing to compare with, so a number passes as it is. If no number was
  // found, `n` is returned empty.
  if (!n || !names) return n;
  for (auto& [name, value] : *names)
    if (value == *n) return n;
  return std::nullopt;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Arguments of UI operations

std::optional<bool> ActionArg<bool>::from(const ActionValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  return std::nullopt;
}
const char* ActionArg<bool>::what() { return "true or false"; }

std::optional<int> ActionArg<int>::from(const ActionValue& v) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  // Whole floats pass, as a widget may hand over its number in that form. 2e9 lies below the
  // largest int, so the cast cannot overflow; 2.5 is refused and not rounded.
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
  if (auto f = ActionArg<float>::from(v)) return double(*f);
  return std::nullopt;
}
const char* ActionArg<double>::what() { return "a number"; }

std::optional<std::string> ActionArg<std::string>::from(const ActionValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}
const char* ActionArg<std::string>::what() { return "a string"; }

// ---------------------------------------------------------------------------------------------
// UI wiring

namespace {

std::string describeAction(const ActionValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::monostate>) {
          return "nothing";
        } else if constexpr (std::is_same_v<X, bool>) {
          return x ? "true" : "false";
        } else if constexpr (std::is_same_v<X, std::string>) {
          return inQuotes(x);
        } else {
          return nlohmann::json(x).dump();
        }
      },
      v);
}

}  // namespace

// Looks up target, component and operation again at each call, since any of them may be gone by
// now. Each of these failures, like an unsuitable argument, is logged and gives false. Past the
// checks the result is the operation's own.
bool UiAction::invoke(const ActionValue& fromWidget) const {
  SceneObject* o = target.get();
  if (!o) {
    Log::warning("UI action " + op + ": its target no longer exists");
    return false;
  }
  Component* c = component ? component->findOn(*o) : nullptr;
  if (!c) {
    Log::warning("UI action " + op + ": \"" + ComponentTypes::pathOf(*o) + "\" has no " +
                 (component ? component->name() : std::string("component with that operation")));
    return false;
  }
  const OpInfo* info = component->op(op);
  if (!info) {
    Log::warning("UI action: " + component->name() + " has no operation " + inQuotes(op));
    return false;
  }
  // An argument fixed in content wins over the widget's value: with "arg": 3 the operation gets 3
  // whatever the widget sends.
  const ActionValue& a = std::holds_alternative<std::monostate>(arg) ? fromWidget : arg;
  // An operation without an argument skips the test, so a widget that sends a value can still be
  // wired to it.
  if (!info->argument.empty() && !info->accepts(a)) {
    Log::warning("UI action " + component->name() + "." + op + ": expected " + info->argument + ", got " +
                 describeAction(a));
    return false;
  }
  return component->call(*c, op, a);
}

void UiActions::invoke(const ActionValue& fromWidget) const {
  // Copies: an operation may rewire this very widget, or destroy it.
  auto actions = actions_;
  auto listeners = listeners_;
  // Actions from content run before the listeners, both in list order. The result of an action is
  // ignored, so one that fails does not hold back the rest.
  for (const auto& a : actions) a.invoke(fromWidget);
  for (const auto& l : listeners) l(fromWidget);
}

namespace {

// Runs once the target's path has been looked up, with `dest` being the action that waited for it.
// An empty string means success; otherwise the text says what is wrong with the target.
std::string resolveAction(void* dest, SceneObject* object) {
  auto& a = *static_cast<UiAction*>(dest);
  if (!object) return "a UI action needs a target object";
  a.target = Ref<SceneObject>(object);
  if (a.component) {
    if (!a.component->findOn(*object)) return "has no " + a.component->name();
    return {};
  }
  // Content named no component, so the first one on the object whose type has the operation is
  // taken. Its type is stored, and invoke() then searches for that type and not for the operation.
  for (const auto& c : object->components()) {
    const ComponentType* t = ComponentTypes::of(*c);
    if (t && t->op(a.op)) {
      a.component = t;
      return {};
    }
  }
  return "has no component with the operation " + inQuotes(a.op);
}

// Converts a value from content into one an operation can take. Null, lists and objects clear
// `ok`, since an empty result by itself would mean that no argument was given.
ActionValue actionValueOf(const ValueReader& in, bool& ok) {
  ok = true;
  const ContentNode& n = in.node();
  switch (n.kind) {
    case ContentNode::Kind::Bool:
      return n.boolean;
    case ContentNode::Kind::Integer:
      // ActionValue carries whole numbers as int. A larger one such as 3000000000 is refused,
      // since turning it into a float would change its value.
      if (n.integer >= std::numeric_limits<int>::min() && n.integer <= std::numeric_limits<int>::max())
        return int(n.integer);
      break;
    case ContentNode::Kind::Float:
      if (std::fabs(n.number) <= std::numeric_limits<float>::max()) return float(n.number);
      break;
    case ContentNode::Kind::String:
      return std::string(in.document().string(n));
    default:
      break;
  }
  ok = false;
  return {};
}

}  // namespace

void ContentValue<UiAction>::read(ValueReader& in, UiAction& out) {
  constexpr std::string_view what =
      "a UI action: {\"target\": \"Path\", \"component\": \"Type\", \"op\": \"Operation\", \"arg\": ...}";
  if (!in.object(what)) return;
  // Unknown keys are reported on their own and do not fail the action, so a misspelt optional key
  // still leaves a usable action.
  for (auto key : in.keys()) {
    if (key != "target" && key != "component" && key != "op" && key != "arg") {
      in.member(key).reject("unknown key " + inQuotes(key) + " of a UI action (keys: target, component, op, arg)");
    }
  }
  // Built in a local value and checked step by step, each step using the one before: the operation
  // is looked up in the component, and the argument is tested against that operation. `out` stays
  // untouched until everything has passed.
  UiAction a;
  ValueReader opIn = in.member("op");
  auto op = opIn.string("the name of an operation");
  // The member's reader has already given the warning; marking this one failed tells the caller
  // without a second message.
  if (!op) return in.markFailed();
  a.op = *op;
  if (in.has("component")) {
    ValueReader typeIn = in.member("component");
    auto type = typeIn.string("a component type name");
    if (!type) return in.markFailed();
    a.component = ComponentTypes::find(*type);
    if (!a.component) {
      typeIn.reject("unknown component type " + inQuotes(*type));
      return in.markFailed();
    }
    if (!a.component->op(a.op)) {
      std::string ops = a.component->opList();
      opIn.reject(a.component->name() + " has no operation " + inQuotes(a.op) +
                  (ops.empty() ? "" : " (operations: " + ops + ")"));
      return in.markFailed();
    }
  }
  if (in.has("arg")) {
    ValueReader argIn = in.member("arg");
    bool ok = false;
    a.arg = actionValueOf(argIn, ok);
    if (!ok) {
      argIn.fail("true, false, a number or a string");
      return in.markFailed();
    }
    // If no component is named, the operation's argument type is not known yet. invoke() then
    // makes this test when the action runs.
    if (a.component) {
      const OpInfo* info = a.component->op(a.op);
      if (info->argument.empty()) {
        argIn.reject(a.component->name() + "." + a.op + " takes no argument");
        return in.markFailed();
      }
      if (!info->accepts(a.arg)) {
        argIn.fail(a.component->name() + "." + a.op + " to take " + info->argument);
        return in.markFailed();
      }
    }
  }
  ValueReader targetIn = in.member("target");
  auto target = targetIn.string("the path of the target object from the file's root");
  if (!target) return in.markFailed();
  out = std::move(a);
  // The action has to be in `out` before this line: the resolver gets that address and completes
  // the action there. `out` must therefore stay where it is until then.
  in.deferRef(*target, &out, &resolveAction);
}

void ContentValue<UiAction>::write(const UiAction& value, ValueWriter& out) {
  out.object();
  if (SceneObject* o = value.target.get()) {
    out.member("target").string(ComponentTypes::pathOf(*o));
  } else {
    out.member("target").null();
  }
  if (value.component) out.member("component").string(value.component->name());
  out.member("op").string(value.op);
  // An action without a fixed argument holds monostate, which matches none of the branches, so
  // "arg" is left out and reads back as not given.
  std::visit(
      [&](const auto& x) {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, bool>) {
          out.member("arg").boolean(x);
        } else if constexpr (std::is_same_v<X, int>) {
          out.member("arg").integer(x);
        } else if constexpr (std::is_same_v<X, float>) {
          out.member("arg").number(x);
        } else if constexpr (std::is_same_v<X, std::string>) {
          out.member("arg").string(x);
        }
      },
      value.arg);
}

void ContentValue<UiActions>::read(ValueReader& in, UiActions& out) {
  if (!in.array("a list of UI actions")) return;
  // Each action waits for its target in place, so the list must not grow once reading starts.
  auto& list = out.actions_;
  // Reached only when the value is a list, so a wrong value keeps the old actions. Listeners added
  // by code stay in either case.
  list.clear();
  list.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    ValueReader el = in.element(i);
    list.emplace_back();
    ContentValue<UiAction>::read(el, list.back());
    // Dropping the entry leaves no pending reference to it: UiAction reading defers its target as
    // the last step, after everything that can fail. The next action may therefore reuse the slot.
    if (el.failed()) list.pop_back();
  }
}

void ContentValue<UiActions>::write(const UiActions& value, ValueWriter& out) {
  out.array();
  for (const auto& a : value.actions()) {
    ValueWriter el = out.element();
    ContentValue<UiAction>::write(a, el);
  }
}

// ---------------------------------------------------------------------------------------------
// Descriptions

FieldOptions& FieldOptions::range(double min, double max) {
  field_->range = ValueRange{min, max};
  return *this;
}

// Looked up on first use and then remembered, because a type may be described before its base
// during static initialisation. While the base is still missing, each call tries again.
const ComponentType* ComponentType::base() const {
  if (!base_ && baseType_) base_ = ComponentTypes::byType(*baseType_);
  return base_;
}

// Searches from the type itself towards its bases, so a field that is described again hides the
// inherited one. With each step up, `self` is converted to the address of that base, so on success
// it fits the field returned. Without a match `self` has been moved as well and should not be
// used. Pass null when just the description is wanted.
const FieldInfo* ComponentType::field(std::string_view name, void** self) const {
  for (const ComponentType* t = this; t; t = t->base()) {
    for (const auto& f : t->fields_)
      if (f.name == name) return &f;
    if (self && *self && t->upcast_) *self = t->upcast_(*self);
  }
  return nullptr;
}

// Searches and converts `self` in the same way as field().
const OpInfo* ComponentType::op(std::string_view name, void** self) const {
  for (const ComponentType* t = this; t; t = t->base()) {
    for (const auto& o : t->ops_)
      if (o.name == name) return &o;
    if (self && *self && t->upcast_) *self = t->upcast_(*self);
  }
  return nullptr;
}

// Collects the chain first so that inherited fields come before the type's own. opList() goes the
// other way and starts with the type's own operations.
std::string ComponentType::fieldList() const {
  std::vector<const ComponentType*> chain;
  for (const ComponentType* t = this; t; t = t->base()) chain.push_back(t);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : (*it)->fields_) {
      if (!out.empty()) out += ", ";
      out += f.name;
    }
  return out;
}

std::string ComponentType::opList() const {
  std::string out;
  for (const ComponentType* t = this; t; t = t->base())
    for (const auto& o : t->ops_) {
      if (!out.empty()) out += ", ";
      out += o.name;
    }
  return out;
}

void ComponentType::writeFields(const void* self, ValueWriter& out) const {
  // Bases first, so that a field a type redefines overwrites the inherited one.
  std::vector<std::pair<const ComponentType*, const void*>> chain;
  // The const is dropped because upcast_ takes a plain pointer; the fields' writers get the
  // address as const again.
  void* at = const_cast<void*>(self);
  for (const ComponentType* t = this; t; t = t->base()) {
    chain.emplace_back(t, at);
    if (t->upcast_ && at) at = t->upcast_(at);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : it->first->fields_) {
      ValueWriter w = out.member(f.name);
      f.write(it->second, w);
    }
}

bool ComponentType::call(Component& c, std::string_view name, const ActionValue& arg) const {
  void* s = self(c);
  if (!s) return false;
  // Moves `s` on to the base that declares the operation, which is the address its call expects. A
  // component that self() gives no address for, or an unknown name, ends in false.
  const OpInfo* o = op(name, &s);
  return o && o->call(s, arg);
}

ComponentType& ComponentTypes::add(std::string name, std::type_index type, ComponentType::Hooks hooks) {
  Registry& r = registry();
  // Logging is not available yet during static initialisation: faults wait for check().
  if (r.byName.count(name) || r.byType.count(type)) {
    r.faults.push_back("the component type " + inQuotes(name) + " is described twice");
    // The caller goes on describing the type through the reference returned, so a duplicate gets a
    // description that stays alive but is not registered. The first one keeps its place.
    static std::vector<std::unique_ptr<ComponentType>> discarded;
    discarded.push_back(std::make_unique<ComponentType>(std::move(name), type, hooks));
    return *discarded.back();
  }
  auto t = std::make_unique<ComponentType>(name, type, hooks);
  // Taken before the pointer is moved into the map. The description itself stays at its address,
  // so both the reference and the entry in byType remain good.
  ComponentType& ref = *t;
  r.byType[type] = &ref;
  r.byName.emplace(std::move(name), std::move(t));
  return ref;
}

void ComponentTypes::addEnum(std::type_index type, std::vector<std::pair<std::string, long long>> names) {
  // Names given again for the same type replace the earlier ones.
  registry().enums[type] = std::move(names);
}

const std::vector<std::pair<std::string, long long>>* ComponentTypes::enumNames(std::type_index type) {
  auto& e = registry().enums;
  auto it = e.find(type);
  return it == e.end() ? nullptr : &it->second;
}

const ComponentType* ComponentTypes::find(std::string_view name) {
  auto& m = registry().byName;
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentTypes::byType(std::type_index type) {
  auto& m = registry().byType;
  auto it = m.find(type);
  return it == m.end() ? nullptr : it->second;
}

// Sorted by name, as the map keeps them, whatever the order in which the types were described.
std::vector<const ComponentType*> ComponentTypes::all() {
  std::vector<const ComponentType*> out;
  for (auto& [n, t] : registry().byName) out.push_back(t.get());
  return out;
}

// Looks for bases and record types that were named but not described. Call it once static
// initialisation is over: before that, a type may be missing simply because its turn has not come.
// It collects all problems instead of stopping at the first, and an empty list means none were
// found.
std::vector<std::string> ComponentTypes::check() {
  Registry& r = registry();
  std::vector<std::string> out = r.faults;
  for (auto& [name, t] : r.byName) {
    if (auto b = t->baseType()) {
      const ComponentType* base = byType(*b);
      if (!base) {
        out.push_back(name + ": its base " + label(*b) + " is not described");
      } else if (base->isComponent() != t->isComponent()) {
        out.push_back(name + ": its base " + base->name() + " is not the same kind (component or record)");
      }
    }
    for (const auto& f : t->ownFields())
      for (const auto& rec : f.records)
        if (!byType(rec)) out.push_back(name + "." + f.name + ": values of type " + label(rec) + " are not described");
  }
  return out;
}

// Gives the component's fields as they are now, inherited ones included. A component whose type is
// not described yields just its type name.
nlohmann::json ComponentTypes::dump(const Component& c) {
  nlohmann::json out = nlohmann::json::object();
  const ComponentType* t = of(c);
  if (!t) {
    std::string_view n = c.typeName();
    out["type"] = n.empty() ? label(typeid(c)) : std::string(n);
    return out;
  }
  ValueWriter w(out);
  // The const is dropped because self() takes a changeable component; writing the fields only
  // reads from it.
  t->writeFields(t->self(const_cast<Component&>(c)), w);
  // Written last: "type" names the component type, whatever a field of that name holds.
  out["type"] = t->name();
  return out;
}

// Collects the parents from the object upwards and joins their names from the root down, the
// root's own name included, as in "Canvas/HP BG/HP".
std::string ComponentTypes::pathOf(const SceneObject& object) {
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = &object; o; o = o->parent()) chain.push_back(o);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += (*it)->name();
  }
  return out;
}

// The name content uses if the type is described, otherwise the C++ name, so messages can also
// speak of types nobody described.
std::string ComponentTypes::label(std::type_index type) {
  if (const ComponentType* t = byType(type)) return t->name();
  return demangle(type.name());
}

// Behaviours can be switched off from content: {"type": "ArchetypeMove", "enabled": false}.
BW_COMPONENT(Behaviour) {
  d.baseOnly();
  // Bound to the getter and setter, so a value from content goes through setEnabled(). Types with
  // Behaviour as their base find this field through the walk in ComponentType::field().
  d.property("enabled", &Behaviour::enabled, &Behaviour::setEnabled);
}

}  // namespace bw
