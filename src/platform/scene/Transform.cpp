/*
 * Derives world position, rotation and scale from the chain of parents and keeps them until
 * something up the chain changes. Reading a stale value under a parent refreshes stale ancestors
 * first, then this object. Setters of world values convert into the parent's space and go through
 * the local setters, which mark the subtree stale.
 */
#include "platform/scene/Transform.h"

#include "platform/scene/SceneObject.h"

namespace bw {

namespace {
// A zero divisor counts as 1, so a flattened axis does not divide by zero.
Vector3 divide(Vector3 a, Vector3 b) {
  auto safe = [](float v) { return v == 0.f ? 1.f : v; };
  return {a.x / safe(b.x), a.y / safe(b.y), a.z / safe(b.z)};
}
}  // namespace

const Transform* Transform::parentTransform() const {
  SceneObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

Vector3 Transform::localToWorld(Vector3 local) const {
  Vector3 p = position();
  // Scale, then turn, then shift: for an unturned object at x 5 with scale 2, local x 1 becomes 7.
  return p + rotation() * Vector3::scale(worldScale(), local);
}

// Needs current world values, which toLocal ensures by calling world() first.
void Transform::makeToLocal() const {
  const Quaternion q = worldRotation_;
  const Vector3 inv = divide(Vector3::one(), worldScale_);
  // Rows of the transposed rotation matrix, each divided by the scale on its axis.
  const float rows[9] = {
      1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z),     2 * (q.x * q.z - q.w * q.y),
      2 * (q.x * q.y - q.w * q.z),     1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z + q.w * q.x),
      2 * (q.x * q.z + q.w * q.y),     2 * (q.y * q.z - q.w * q.x),     1 - 2 * (q.x * q.x + q.y * q.y)};
  const float axis[3] = {inv.x, inv.y, inv.z};
  // i / 3 is the row, so a world scale of 2 on x halves the first three entries.
  for (int i = 0; i < 9; ++i) toLocal_[i] = rows[i] * axis[i / 3];
  // Most parents are neither turned nor scaled: placing a child under one is a subtraction.
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  toLocalShifts_ = true;
  for (int i = 0; i < 9; ++i) toLocalShifts_ = toLocalShifts_ && toLocal_[i] == identity[i];
  toLocalValid_ = true;
}

inline Vector3 Transform::toLocal(Vector3 point) const {
  const Transform& w = world();
  if (!toLocalValid_) makeToLocal();
  const Vector3 d = point - w.worldPosition_;
  if (toLocalShifts_) return d;
  const float* m = toLocal_;
  return {m[0] * d.x + m[1] * d.y + m[2] * d.z, m[3] * d.x + m[4] * d.y + m[5] * d.z,
          m[6] * d.x + m[7] * d.y + m[8] * d.z};
}

Vector3 Transform::worldToLocal(Vector3 point) const { return toLocal(point); }

const Transform& Transform::refreshWorld() const {
  if (const Transform* parentTransform = this->parentTransform()) {
    const Transform& parent = parentTransform->world();
    worldPosition_ = parent.worldPosition_ + parent.worldRotation_ * Vector3::scale(parent.worldScale_, localPosition_);
    // Normalized at each level so that rounding errors do not build up down a long chain.
    worldRotation_ = (parent.worldRotation_ * localRotation_).normalized();
    worldScale_ = Vector3::scale(parent.worldScale_, localScale_);
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldValid_ = true;
  return *this;
}

// Kept values are made parent first, so below a stale object everything is stale: the walk stops
// at the first one it finds.
void Transform::changed() { invalidate(); }

void Transform::parentChanged() { invalidate(); }

void Transform::invalidate() {
  // The inverse map is made only from valid world values, so when these are stale it is stale too.
  if (!worldValid_) return;
  worldValid_ = false;
  toLocalValid_ = false;
  invalidateChildren();
}

void Transform::invalidateChildren() {
  for (const auto& c : owner_->children()) c->transform().invalidate();
}

Vector3 Transform::position() const { return owner_->parent() ? world().worldPosition_ : localPosition_; }

void Transform::setPosition(Vector3 world) {
  const Transform* parent = parentTransform();
  // Under an unturned parent at x 10 with scale 2, world x 14 becomes local x 2.
  setLocalPosition(parent ? parent->toLocal(world) : world);
}

Quaternion Transform::rotation() const { return owner_->parent() ? world().worldRotation_ : localRotation_; }

void Transform::setRotation(Quaternion world) {
  const Transform* parent = parentTransform();
  // World is parent times local, so the parent's inverse goes on the left.
  setLocalRotation(parent ? parent->rotation().inverse() * world : world);
}

Vector3 Transform::worldScale() const { return owner_->parent() ? world().worldScale_ : localScale_; }

}  // namespace bw
