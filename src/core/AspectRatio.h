#pragma once

#include <string_view>

#include "platform/scene/Behaviour.h"

namespace bw {

// Fits the camera on its object to screens narrower than the game's 9:16 portrait frame: on its
// first frame it shows more height in proportion, so the full width of the scene stays in view.
// Screens of 9:16 or wider keep the camera as it was set.
class AspectRatio : public Behaviour {
 public:

 protected:
  void onFirstFrame() override;

 private:
  // Width over height the scenes are laid out for.
  float targetAspect = 9.f / 16.f;
};

}  // namespace bw
