#pragma once

#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Routine.h"

namespace bw {

// Shows the studio splash for a while, then opens the menu.
class Splash : public Behaviour {
 public:
  // Seconds of game time the splash stays up.
  static constexpr double kShowSeconds = 5.0;
  static constexpr const char* kMenuScene = "Menu";


 protected:
  void onFirstFrame() override;

 private:
  Routine LoadMenu();
};

}  // namespace bw
