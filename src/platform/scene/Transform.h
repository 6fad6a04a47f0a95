#pragma once

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace bw {

class SceneObject;

// Position, rotation and scale of a scene object relative to its parent. World values are derived
// from the chain of parents and kept until a local value up the chain, or a parent, changes.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  SceneObject& object() const { return *owner_; }

  Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vector3 p) {
    localPosition_ = p;
    changed();
  }
  Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(Quaternion q) {
    localRotation_ = q.normalized();
    changed();
  }
  Vector3 localScale() const { return localScale_; }
  void setLocalScale(Vector3 s) {
    localScale_ = s;
    changed();
  }
  Vector3 localRotationDegrees() const { return localRotation_.rotationDegrees(); }
  void setLocalRotationDegrees(Vector3 deg) { setLocalRotation(Quaternion::fromDegrees(deg)); }

  Vector3 position() const;
  void setPosition(Vector3 world);
  Quaternion rotation() const;
  void setRotation(Quaternion world);
  Vector3 rotationDegrees() const { return rotation().rotationDegrees(); }
  void setRotationDegrees(Vector3 deg) { setRotation(Quaternion::fromDegrees(deg)); }
  // Product of the scales up the chain (exact when no parent is rotated against a non-uniform scale).
  Vector3 worldScale() const;

  // Moves by a world-space offset.
  void translate(Vector3 worldOffset) { setPosition(position() + worldOffset); }
  // Turns by euler degrees about the object's own axes.
  void rotate(Vector3 deg) { setLocalRotation(localRotation_ * Quaternion::fromDegrees(deg)); }

  Vector3 localToWorld(Vector3 local) const;
  Vector3 worldToLocal(Vector3 world) const;
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }

 private:
  friend class SceneObject;

  const Transform* parentTransform() const;
  // Brings the kept world values up to date from the parent's (a root's are its local ones).
  const Transform& world() const { return worldValid_ ? *this : refreshWorld(); }
  const Transform& refreshWorld() const;
  // Makes the map from world to local space, once per change of the world values.
  void makeToLocal() const;
  // World to this object's local space (unscaled, unturned objects only subtract their position).
  Vector3 toLocal(Vector3 world) const;
  void changed();
  // The object moved to another parent (or to none).
  void parentChanged();
  // Forgets the world values of this object and its subtree. A subtree whose top is stale is stale
  // throughout, so the walk stops there.
  void invalidate();
  void invalidateChildren();

  SceneObject* owner_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_ = Vector3::one();
  // Kept world values, and the map from world to local space that placing children in world
  // space uses (the inverse rotation with the inverse scale folded into its rows).
  mutable bool worldValid_ = false;
  mutable bool toLocalValid_ = false;
  mutable bool toLocalShifts_ = false;  // the map only subtracts the world position
  mutable float toLocal_[9] = {};
  mutable Vector3 worldPosition_{};
  mutable Quaternion worldRotation_{};
  mutable Vector3 worldScale_ = Vector3::one();
};

}  // namespace bw
