#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/loop/EngineSystem.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"

class b2Body;

namespace bw {

class Behaviour;
class Body;
class Collider;
class PhysicsLayers;
class Engine;
class Transform;

// Trigger physics in the x-y plane. Each frame step 2 moves the bodies, brings every collider's
// shape to its object's world transform, finds the contacts that began or ended and then hands
// them to the behaviours of both objects.
//
// Who hears about a contact: every behaviour on each of the two colliders' objects, enabled or
// not (an object whose collider is in the world is active). Colliders on the same object never
// touch each other. Handlers run after the contact search, so whatever they create, move,
// deactivate or destroy is simply seen by the next step; a collider that leaves during a batch of
// deliveries gets none of the remaining ones. At time scale 0 the whole step stands still.
class Physics : public EngineSystem {
 public:
  // Every layer, for queries.
  static constexpr int kAllLayers = -1;

  Physics();
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // The engine's physics, added on first use.
  static Physics& of(Engine& engine);

  // Colliders taking part in contacts (active, switched on) whose shape reaches within `radius` of
  // `centre` in the x-y plane, on a layer of `layerMask` (bit n for layer n), in the order they
  // joined. Sees objects where they are now, even if they moved since the last step.
  std::vector<Collider*> overlapping(Vector3 centre, float radius, int layerMask = kAllLayers);

  // Which layers touch which: bit b of masks[a] lets layer a touch layer b. Set by the scene's
  // PhysicsLayers; cleared by the one that set it, after which every pair touches again.
  void setLayerMasks(const PhysicsLayers* by, const std::array<std::uint16_t, 16>& masks);
  void clearLayerMasks(const PhysicsLayers* by);

  std::size_t colliderCount() const { return members_.size(); }
  std::size_t bodyCount() const { return movers_.size(); }
  // Pairs of colliders whose bounds met in the broad phase and that Box2D tests each step.
  std::size_t pairCount() const;
  // Whether steady moves are told to Box2D's broad phase, which is done only with the Box2D
  // version that was checked for it.
  bool hintsBroadPhase() const;

  void physicsStep(Engine& engine, float scaledDt) override;

 private:
  friend class Collider;
  friend class Body;
  struct World;
  // What each step reads of a collider in the world, side by side: its Box2D body, its object's
  // transform, copies of its shape's measures and the pose last handed to Box2D.
  struct Member {
    Collider* collider;
    b2Body* body;
    const Transform* transform;
    Vector3 center, dims;
    bool sphere;
    bool valid;
    float x, y, angle;
    Vector2 extents;
    int proxy;  // the fixture's entry in Box2D's broad phase
    int layer;  // the object's layer the fixture's filter was made for
    // Box2D's body stands at x, y, angle; its box in the broad phase always does.
    bool placed = true;
    // Its box in the broad phase is wider than Box2D would keep when the body is placed: allowed
    // only while no layer it can touch holds a collider, so that no pair with it is ever tested.
    bool widened = false;
  };
  // A body in the world: what the step needs to move its object, side by side.
  struct Mover {
    Body* body;
    Transform* transform;
    Vector3 velocity;
  };
  struct Contact {
    Ref<Collider> a, b;
    std::uint64_t memberA = 0, memberB = 0;
    bool enter = false;
  };

  void add(Collider& c);
  void remove(Collider& c);
  void refilter(Collider& c);
  void reshape(Collider& c);
  void filterFor(Member& m, int layer);
  void countLayer(int layer, int change);
  // Whether no collider in the world is on a layer the member's layer touches.
  bool alone(const Member& m) const;
  void add(Body& b);
  void remove(Body& b);
  struct Pose {
    float x = 0, y = 0, angle = 0;
    Vector2 extents{};
    bool finite = true;
  };
  static Pose poseOf(const Member& m);
  void syncAll();
  void sync(Member& m);
  void place(Member& m);
  void deliver(const Contact& k);
  bool deliverTo(const Contact& k, Collider& self, Collider& other);
  static const std::vector<Behaviour*>& listenersOf(Collider& c);
  static bool live(const Contact& k);

  std::unique_ptr<World> world_;
  std::vector<Member> members_;
  std::vector<Mover> movers_;
  std::vector<Contact> delivering_;
  std::uint64_t nextMembership_ = 1;
  const PhysicsLayers* layersBy_ = nullptr;
  std::array<std::uint16_t, 16> layerMasks_{};
  // Colliders on each layer, and the layers that hold any.
  std::array<int, 16> layerCounts_{};
  std::uint16_t occupied_ = 0;
};

}  // namespace bw
