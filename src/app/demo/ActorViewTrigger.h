#pragma once

#include <string_view>

#include "platform/scene/Behaviour.h"

namespace bw {

// For showcase scenes without a game manager: sits on the main camera beside a trigger collider
// that covers the view and marks every moving actor that enters it as seen, as a level's game
// manager does. Nothing happens when an actor leaves.
class ActorViewTrigger : public Behaviour {
 public:

 protected:
  void onOverlapBegin(Collider& other) override;
};

}  // namespace bw
