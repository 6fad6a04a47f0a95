#pragma once

#include <string_view>

#include "platform/scene/Behaviour.h"

namespace bw {

// Moves on from the boot scene to the studio splash as soon as the boot scene runs.
class LoadGame : public Behaviour {
 public:
  static constexpr const char* kSplashScene = "PeloricScene";


 protected:
  void onFirstFrame() override;
};

}  // namespace bw
