#pragma once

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
