#include "platform/scene/Transform.h"

#include "platform/scene/SceneObject.h"

namespace bw {

namespace {
Vector3 divide(Vector3 a, Vector3 b) {
  auto safe = [](float v) { return v == 0.f ? 1.f : v; };
  return {a.x / safe(b.x), a.y / safe(b.y), a.z / safe(b.z)};
}
}  // namespace

const Transform* Transform::parentTransform() const {
  SceneObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

Vector3 Transform::transformPoint(Vector3 local) const {
  Vector3 p = position();
  return p + rotation() * Vector3::scale(lossyScale(), local);
}

Vector3 Transform::inverseTransformPoint(Vector3 world) const {
  return divide(rotation().inverse() * (world - position()), lossyScale());
}

Vector3 Transform::position() const {
  const Transform* parent = parentTransform();
  return parent ? parent->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vector3 world) {
  const Transform* parent = parentTransform();
  localPosition_ = parent ? parent->inverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
  const Transform* parent = parentTransform();
  return parent ? (parent->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::setRotation(Quaternion world) {
  const Transform* parent = parentTransform();
  localRotation_ = (parent ? parent->rotation().inverse() * world : world).normalized();
}

Vector3 Transform::lossyScale() const {
  const Transform* parent = parentTransform();
  return parent ? Vector3::scale(parent->lossyScale(), localScale_) : localScale_;
}

}  // namespace bw
