/*
 * Does the work behind the ContentValue templates for records, enums, references and lists, with
 * the C++ type passed as a type_index or hidden behind a void pointer. Records and enums are
 * looked up in ComponentTypes, whose descriptions supply the fields and names. References are only
 * checked for shape here and then handed to the context, which resolves them later through the
 * given callback.
 */
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/describe/ActionValue.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/json/ContentDocument.h"
#include "platform/json/ContentText.h"

namespace bw {

namespace detail {

// Worded to follow a subject, because resolveRef returns it as what the object lacks; an empty
// string there means success.
std::string missingComponent(std::type_index type) { return "has no " + ComponentTypes::label(type); }

// A wrong kind gives 0 just as an empty list does, so the caller must look at failed() before it
// replaces its old list.
void readList(ValueReader& in, std::size_t& count) { count = in.array("a list") ? in.size() : 0; }

namespace {

// Object paths name objects, so any name is allowed between the slashes; only empty names are not.
std::string objectPathProblem(const std::string& path) {
  if (path.empty() || path == ".") return {};
  // Each of these means an empty name somewhere: "/A", "A/" and "A//B" are all refused.
  if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
    return "expected an object path such as \"Canvas/HP BG/HP\", got " + inQuotes(path);
  return {};
}

}  // namespace

void readRef(ValueReader& in, void* dest, ValueReader::Resolve resolve) {
  if (in.isNull()) {
    resolve(dest, nullptr);
    return;
  }
  auto path = in.tagged("ref", "a reference: {\"ref\": \"Path/From/Root\"} or {\"ref\": null}");
  // tagged() gives nothing both for a bad value and for {"ref": null}; only failed() tells them
  // apart, so it is asked before the reference is cleared.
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

// A component is written as the path of the object it sits on; resolveRef finds it again by the
// type of the reference. A null target fails both casts and becomes {"ref": null}.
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

void readFields(ValueReader& in, const ComponentType& type, void* self, std::string_view skip) {
  const std::vector<bool> repeated = in.repeatedLater();
  for (std::size_t i = 0; i < in.size(); ++i) {
    std::string_view key = in.keyAt(i);
    // An empty `skip` passes over nothing; without the first test it would silently swallow a
    // member whose name is empty.
    if (!skip.empty() && key == skip) continue;
    ValueReader v = in.memberAt(i);
    // Reading a field twice could leave a reference waiting in a value that was replaced.
    if (repeated[i]) {
      v.reject("the field " + inQuotes(key) + " is given again below; this one is left out");
      continue;
    }
    // field() receives the address of `at` and may change it, so the read below goes to `at` and
    // not to `self`.
    void* at = self;
    const FieldInfo* f = type.field(key, &at);
    if (!f) {
      std::string fields = type.fieldList();
      v.reject("unknown field " + inQuotes(key) + " of " + type.name() +
               (fields.empty() ? " (it has no fields)" : " (fields: " + fields + ")"));
      continue;
    }
    // Set even when null: `v` started with the range of the enclosing value, which must not reach
    // a field that has none.
    v.setRange(f->range ? &*f->range : nullptr, f->name);
    // A failure marks `v` and not `in`, so a record with one bad field still counts as read, with
    // its other fields filled.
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
  // Fills `out` in place: fields the object doesn't mention keep the values they had.
  readFields(in, *t, out, {});
}

void writeRecord(std::type_index type, const void* value, ValueWriter& out) {
  const ComponentType* t = ComponentTypes::byType(type);
  out.object();
  if (t) t->writeFields(value, out);
}

namespace {
std::string enumChoices(const std::vector<std::pair<std::string, long long>>& names) {
  std::string s = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name gets " or ", the ones between a comma: "one of A, B or C (or its number)".
    if (i) s += i + 1 == names.size() ? " or " : ", ";
    s += names[i].first;
  }
  return s + " (or its number)";
}
}  // namespace

// Accepts an exact name or an integer. When the type's names are described, the integer must be
// one of their values; otherwise it is taken as it is.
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

// When several names share a value, the first is written; a value without a name is written as a
// number.
void writeEnum(std::type_index type, long long value, ValueWriter& out) {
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
  // Only whole floats count: 2.0 gives 2, 2.5 gives nothing. The bound keeps infinity and huge
  // values away from the cast.
  if (auto* f = std::get_if<float>(&v); f && *f == std::floor(*f) && std::fabs(*f) < 1e9f)
    n = static_cast<long long>(*f);
  if (!n || !names) return n;
  for (auto& [name, value] : *names)
    if (value == *n) return n;
  return std::nullopt;
}

}  // namespace detail

}  // namespace bw
