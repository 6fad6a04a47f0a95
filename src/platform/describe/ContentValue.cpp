/*
 * Converts single values between content file nodes and C++ types: booleans, numbers, strings,
 * vectors, rotations and colours. A read asks the ValueReader for the kind it needs, which reports
 * a mismatch, and assigns `out` only once the whole value has passed, so a bad value leaves the
 * old one standing. The list-shaped types collect their numbers in a local array first, the
 * vectors and rotations through readFloats.
 */
#include "platform/describe/ContentValue.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

#include "platform/json/ContentDocument.h"
#include "platform/json/ContentText.h"

namespace bw {

void ContentValue<bool>::read(ValueReader& in, bool& out) {
  if (auto v = in.boolean()) out = *v;
}
void ContentValue<bool>::write(const bool& value, ValueWriter& out) { out.boolean(value); }

void ContentValue<int>::read(ValueReader& in, int& out) {
  auto v = in.integer();
  if (!v) return;
  // The check comes before the cast because integer() gives 64 bits: 3000000000 is reported here
  // instead of being cut down to some other int.
  if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) {
    in.fail("a whole number that fits 32 bits");
    return;
  }
  out = int(*v);
}
void ContentValue<int>::write(const int& value, ValueWriter& out) { out.integer(value); }

void ContentValue<float>::read(ValueReader& in, float& out) {
  if (auto v = in.number()) {
    // A double such as 1e39 is finite and so passes number(), but it lies beyond the largest float
    // (about 3.4e38), where the cast has no defined result.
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
  // Goes round number() on purpose: that would warn about the single element and clamp it.
  // Finiteness is left for the caller to check.
  return numberOf(e.node());
}

// Exactly n numbers, each fitting a float, each clamped into the field's range.
bool readFloats(ValueReader& in, std::size_t n, float* out, std::string_view what) {
  // The kind is tested as well as the size, since size() counts the members of an object too.
  if (!in.isArray() || in.size() != n) {
    in.fail(what);
    return false;
  }
  // The first pass only looks, so a list with a bad last element gives one message about the whole
  // and no clamping warnings for the elements before it.
  for (std::size_t i = 0; i < n; ++i) {
    auto v = numberAt(in, i);
    if (!v || !std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max()) {
      in.fail(what);
      return false;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    ValueReader e = in.element(i);
    // Read again through number(), which applies the range that the element took over from `in`.
    // It has a value here because the first pass found a finite number.
    out[i] = float(*e.number());
  }
  return true;
}

void writeFloats(ValueWriter& out, std::initializer_list<float> values) {
  out.array();
  for (float v : values) out.element().number(v);
}

// The digit's value, 0 to 15, or -1 for any other character.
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
  if (readFloats(in, 3, v, "euler angles [x, y, z] in degrees")) out = Quaternion::fromDegrees(v[0], v[1], v[2]);
}
void ContentValue<Quaternion>::write(const Quaternion& value, ValueWriter& out) {
  Vector3 e = value.rotationDegrees();
  writeFloats(out, {e.x, e.y, e.z});
}

void ContentValue<Color>::read(ValueReader& in, Color& out) {
  constexpr std::string_view what = "a colour: [r, g, b] or [r, g, b, a] with channels 0..1, or \"#rrggbb[aa]\"";
  if (in.isString()) {
    std::string_view s = in.document().string(in.node());
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float ch[4] = {1, 1, 1, 1};
      bool ok = true;
      // Takes two digits a step from i + 1, past the '#'. "#ff8000" runs with i = 0, 2, 4 and
      // gives 1, 128/255 and 0; alpha keeps its 1. Nine characters add a step at i = 6 for alpha.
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
  // Anything but an array counts as 0 elements and so fails the next test, even an object with
  // three members.
  std::size_t n = in.isArray() ? in.size() : 0;
  if (n != 3 && n != 4) {
    in.fail(what);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    auto c = numberAt(in, i);
    // A channel outside 0..1 is refused, not clamped, and the field's range is not consulted.
    if (!c || *c < 0 || *c > 1) {
      in.fail(what);
      return;
    }
    v[i] = float(*c);
  }
  out = {v[0], v[1], v[2], v[3]};
}
void ContentValue<Color>::write(const Color& value, ValueWriter& out) {
  // Writes four channels as a list, also for a colour that was read from a string or from three
  // channels.
  writeFloats(out, {value.r, value.g, value.b, value.a});
}

}  // namespace bw
