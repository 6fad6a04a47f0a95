#pragma once

// The layers of a level, and the matrix each level scene sets.
//
// In a level only a handful of meetings mean anything, and every one of them has the hero, a
// bubble or the camera's trigger on one side. The hero is touched by the actors that hurt or bump
// it, by the boss and its projectiles, and by the spell juice it collects. Bubbles are heard by the
// actors they can hit (enemies, obstacles that bubbles may break, villagers, the boss and
// projectiles that may be shot down); a bubble itself reacts to nothing. The camera's view trigger
// marks every moving actor that enters it as seen, and the play-area limiter throws away every
// moving actor that leaves it; neither cares about bubbles, pickups or the hero. Villagers listen to
// bubbles only, and juice to the hero only. Nothing listens to actors meeting actors, bubbles
// meeting bubbles or juice, or the hero meeting a villager.
//
//   layer 0  everything without a meeting: scenery, the level root, waypoints, the HUD
//   layer 1  the hero (tagged "Player")
//   layer 2  bubbles (tagged "Bubble")
//   layer 3  enemies and obstacles: moving actors that hurt or bump the hero, flies, scorpion
//            snakes, followers
//   layer 4  villagers
//   layer 5  spell juice pickups
//   layer 6  the boss's projectiles
//   layer 7  the boss
//   layer 8  background actors (a moving actor on this layer is a background; it needs no meeting)
//   layer 9  the camera's view trigger and the play-area limiter
//
//   pairs: hero 1-3, 1-5, 1-6, 1-7; bubbles 2-3, 2-4, 2-7, and 2-6 if the projectile templates let
//   bubbles destroy them (PlayerCanKill); view and limits 9-3, 9-4, 9-6, 9-7
//   {"type": "PhysicsLayers", "pairs": [{"a": 1, "b": 3}, {"a": 1, "b": 5}, {"a": 1, "b": 6},
//     {"a": 1, "b": 7}, {"a": 2, "b": 3}, {"a": 2, "b": 4}, {"a": 2, "b": 7}, {"a": 9, "b": 3},
//     {"a": 9, "b": 4}, {"a": 9, "b": 6}, {"a": 9, "b": 7}]}
//
// The layer that counts is that of the object carrying the collider, so a template whose collider
// sits on a child sets the layer there. Cameras draw every layer unless their layer mask says
// otherwise; a level that narrows a camera's mask must keep these layers in it. Overlap queries (the
// boss looking for bubbles to dodge) pass their own layer mask and do not go through the matrix.
// With the matrix in force a trigger whose partner layers hold no collider at the moment (the boss's
// projectiles before the boss shoots, bubbles after the last target is gone) costs physics no more
// than a plain moving object.

#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace bw {

// Two layers whose colliders may touch each other.
struct LayerPair {
  int a = 0;
  int b = 0;
};

// Which layers' colliders can touch, for the scene it is placed in. Without one every pair of
// layers can; with one only the listed pairs can, and the others are never even tested. Layers
// run from 0 to 15 (Box2D filters with 16 bits); a collider on another layer touches nothing
// while a matrix is in force.
//   {"type": "PhysicsLayers", "pairs": [{"a": 0, "b": 1}, {"a": 1, "b": 1}]}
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
