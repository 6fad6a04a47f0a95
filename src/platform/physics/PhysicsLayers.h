#pragma once

// Which layers' colliders may meet, written by layer name. The names are the game's, listed once in
// the content file PhysicsLayers.json (a layer's number is its place in that list); the level rig's
// matrix and the templates' "layer" use them. A collider sits on the layer of the object carrying
// it, so a template whose collider sits on a child sets the layer there. Cameras draw every layer
// unless their layer mask says otherwise. Overlap queries (the boss looking for bubbles to dodge)
// pass their own layer mask and do not go through the matrix. With the matrix in force a trigger
// whose partner layers hold no collider at the moment (the boss's projectiles before the boss
// shoots, bubbles after the last target is gone) costs physics no more than a plain moving object.
//
// The game's layers, in the order of PhysicsLayers.json:
//   default      everything without a meeting: scenery, the level root, waypoints, the HUD
//   hero         the hero (tagged "Player")
//   bubbles      bubbles (tagged "Bubble")
//   enemies      moving actors that hurt or bump the hero: flies, scorpion snakes, followers,
//                rocks and thorn bushes
//   villagers    hypnotised villagers
//   juice        spell juice pickups
//   projectiles  the boss's projectiles
//   boss         the boss
//   background   background actors (a moving actor on this layer is a background; it needs no
//                meeting, and ArchetypeMove knows it by its number, 8)
//   view         the camera's view trigger and the play-area limiter
//
// In a level only a handful of meetings mean anything, and every one has the hero, a bubble or the
// view on one side: the hero meets enemies, juice, projectiles and the boss; bubbles meet enemies,
// villagers and the boss; the view meets enemies, villagers, projectiles and the boss (it marks
// them seen, and the limiter throws away what leaves the play area). The level rig
// (templates/Level/LevelRig.json) writes that matrix once for every level.

#include <string_view>
#include <vector>

#include "platform/describe/ContentValue.h"
#include "platform/scene/Component.h"

namespace bw {

// A layer, as content writes it: a name of PhysicsLayers.json ("hero") or a number.
struct LayerNumber {
  int value = 0;
  bool operator==(const LayerNumber&) const = default;
};
BW_CONTENT_VALUE(LayerNumber);

// Two layers whose colliders may touch each other.
struct LayerPair {
  LayerNumber a;
  LayerNumber b;
};

// Which layers' colliders can touch, for the scene it is placed in. Without one every pair of
// layers can; with one only the listed pairs can, and the others are never even tested. Layers
// run from 0 to 15 (Box2D filters with 16 bits); a collider on another layer touches nothing
// while a matrix is in force.
//   {"type": "PhysicsLayers", "pairs": [{"a": "hero", "b": "enemies"}, {"a": 1, "b": 1}]}
class PhysicsLayers : public Component {
 public:
  static constexpr int kLayers = 16;

  const std::vector<LayerPair>& pairs() const { return pairs_; }
  void setPairs(std::vector<LayerPair> pairs);

 protected:
  void activationChanged(bool active) override;

 private:
  void apply();

  std::vector<LayerPair> pairs_;
  bool active_ = false;
};

}  // namespace bw
