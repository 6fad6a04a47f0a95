#pragma once

#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class SceneObject;

// Demo driver for the end screen showcase scene: on its first frame it fills the game state with a
// sample level result and shows the end screen the way the HUD does at a level's end.
class EndScreenDemo : public Behaviour {
 public:
  // The end screen's object, hidden until the demo shows it.
  Ref<SceneObject> screen;
  bool won = true;
  int score = 1250;
  int villagersSaved = 4;
  int villagers = 5;
  int chapter = 0;
  int level = 0;
  int language = 0;

 protected:
  void onFirstFrame() override;
};

}  // namespace bw
