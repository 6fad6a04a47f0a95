/*
 * Builds, combines, blends and reads back rotations held as quaternions. Degrees become radians on
 * the way in and degrees again on the way out. In a product the right-hand rotation acts first,
 * and the Euler conversions in both directions rely on that same y * x * z order.
 */
#include "platform/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bw {

namespace {
constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.f;
constexpr float kRad2Deg = 180.f / std::numbers::pi_v<float>;

float wrap360(float deg) {
  float r = std::fmod(deg, 360.f);
  if (r < 0) r += 360.f;
  // A tiny negative angle can round up to 360 after the addition, so values that close become 0
  // and the result stays below 360.
  if (r >= 360.f - 1e-4f) r = 0;
  return r;
}
}  // namespace

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::fromDegrees(Vector3 d) {
  // z first, then x, then y: q = qy * qx * qz.
  return angleAxis(d.y, Vector3::up()) * angleAxis(d.x, Vector3::right()) * angleAxis(d.z, Vector3::forward());
}

Quaternion Quaternion::operator*(Quaternion o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Expands q * v * inverse(q) into two cross products; this holds only for a unit quaternion.
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Vector3::cross(u, v) * 2.f;
  return v + t * w + Vector3::cross(u, t);
}

Quaternion Quaternion::normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < 1e-9f) return identity();
  return {x / l, y / l, z / l, w / l};
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  float d = dot(a, b);
  // q and -q are the same rotation, so flipping b makes the blend take the shorter arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(th) nears zero and the division below loses precision, so blend
  // linearly and restore unit length.
  if (d > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quaternion::angle(Quaternion a, Quaternion b) {
  // Rounding can push the dot product above 1, where acos gives NaN.
  float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.f);
  return 2.f * std::acos(d) * kRad2Deg;
}

Vector3 Quaternion::rotationDegrees() const {
  // Inverse of q = qy * qx * qz.
  Quaternion q = normalized();
  float sinX = 2.f * (q.w * q.x - q.y * q.z);
  float ex, ey, ez;
  // With x at about ±90 degrees, y and z turn about the same line, so z is set to 0 and y carries
  // both: (90, 30, 10) reads back as (90, 20, 0).
  if (std::fabs(sinX) > 0.99999f) {
    ex = std::copysign(90.f, sinX);
    ey = std::atan2(-2.f * (q.x * q.z - q.w * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
    ez = 0;
  } else {
    ex = std::asin(sinX) * kRad2Deg;
    ey = std::atan2(2.f * (q.x * q.z + q.w * q.y), 1.f - 2.f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
    ez = std::atan2(2.f * (q.x * q.y + q.w * q.z), 1.f - 2.f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
  }
  return {wrap360(ex), wrap360(ey), wrap360(ez)};
}

}  // namespace bw
