#pragma once

#include "platform/math/Vector3.h"

namespace bw {

// Rotation as a unit quaternion. Euler angles are in degrees and apply z, then x, then y.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  static Quaternion fromDegrees(Vector3 degrees);
  static Quaternion fromDegrees(float xDeg, float yDeg, float zDeg) { return fromDegrees({xDeg, yDeg, zDeg}); }
  static Quaternion angleAxis(float degrees, Vector3 axis);
  static Quaternion slerp(Quaternion a, Quaternion b, float t);
  static float dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees between two rotations.
  static float angle(Quaternion a, Quaternion b);

  Quaternion operator*(Quaternion o) const;
  Vector3 operator*(Vector3 v) const;
  Quaternion inverse() const { return {-x, -y, -z, w}; }
  Quaternion normalized() const;
  // Euler angles in degrees, each in [0, 360).
  Vector3 rotationDegrees() const;
  bool operator==(const Quaternion&) const = default;
};

}  // namespace bw
