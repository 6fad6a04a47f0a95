#pragma once

#include <string_view>

#include "platform/scene/Behaviour.h"

namespace bw {

// Sits in the first scene and loads the saved settings as the game starts, before any sound can
// play.
class AppManager : public Behaviour {
 public:

 protected:
  void onCreate() override;
};

}  // namespace bw
