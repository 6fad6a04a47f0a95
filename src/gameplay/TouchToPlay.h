#pragma once

#include <string_view>

#include "platform/scene/Behaviour.h"

namespace bw {

// Starts play at the first touch in a scene that has no game manager, such as a showcase of the
// hero or of a few actors: without it the game stays paused from start-up. It never pauses or
// slows anything down again.
class TouchToPlay : public Behaviour {
 public:

 protected:
  void onFrame() override;
};

}  // namespace bw
