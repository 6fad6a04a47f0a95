/*
 * Plain value types for vectors and colours, passed by copy, whose arithmetic returns new values.
 * Default vectors are zero, while a default colour is opaque white. Vector3's normalized and
 * moveTowards test for tiny lengths before dividing, whereas operator/ and the lerps use their
 * arguments unchecked. Equality compares components exactly, with no tolerance for rounding.
 */
#pragma once

#include <cmath>

namespace bw {

// Three floats in world units (or any 3-vector). y is up; z only orders drawing.
struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  // z may be left out, so two coordinates give a point at z = 0.
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  constexpr Vector3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vector3&) const = default;

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  // Avoids the square root; compare it with a squared limit, not with a distance.
  constexpr float sqrLength() const { return x * x + y * y + z * z; }
  Vector3 normalized() const {
    float l = length();
    // A length of 1e-6 or less gives the zero vector instead of dividing, so callers can't count
    // on a result of unit length.
    return l > 1e-6f ? *this / l : zero();
  }

  static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of arguments matters: cross(right, up) is forward, and swapping them negates the
  // result.
  static constexpr Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float distance(Vector3 a, Vector3 b) { return (a - b).length(); }
  // Unclamped linear interpolation.
  static constexpr Vector3 lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 moveTowards(Vector3 from, Vector3 to, float maxStep) {
    Vector3 d = to - from;
    float l = d.length();
    // Returning the target itself prevents overshoot and lets repeated calls end exactly on it:
    // from x = 0 to 10 with maxStep 4, x goes 4, 8, 10. The second test avoids dividing by a zero
    // length when maxStep is negative; otherwise a negative step moves away from the target.
    if (l <= maxStep || l < 1e-9f) return to;
    return from + d / l * maxStep;
  }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vector2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

// Colour with four channels 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  // Unclamped, as for vectors, and alpha is blended like the other channels. A t outside 0..1 can
  // leave the channel range: white to clear at t = 1.5 gives -0.5 in each channel.
  static constexpr Color lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
};

}  // namespace bw
