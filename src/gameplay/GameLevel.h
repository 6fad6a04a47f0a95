#pragma once

#include <string>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class Slider;
class Text;

// The testers' tuning panel: four sliders with their labels that show and change the game's speed,
// the hero's height above the finger, the speed gained per power-up and the time between shots
// while a level runs. Every widget is optional; without the speed gain label the panel stays as the
// scene made it. Nothing it changes is saved.
class GameLevel : public Behaviour {
 public:
  // The template the level's HUD gets when the program runs for testers.
  static constexpr const char* kPanelTemplate = "TuningPanel";
  // Set from the command line; a player's run never shows the panel.
  static inline bool PanelWanted = false;

  // Given to the game speed on creation when nothing has set it yet.
  float gameSpeed = 1;
  Ref<Slider> gameSpeedSlider;
  Ref<Text> gameSpeedText;
  Ref<Slider> bubbleOffsetSlider;
  Ref<Text> bubbleOffsetText;
  Ref<Slider> speedGainSlider;
  Ref<Text> speedGainText;
  Ref<Slider> intervalSlider;
  Ref<Text> intervalText;

  void AdjustOffset();
  void AdjustSpeedGain();
  void AdjustInterval();
  void AdjustSpeed();

  // Up to 7 significant digits, no trailing zeros: 0.05, 15, 1.5.
  static std::string Shown(float value);

 protected:
  void onCreate() override;
  void onFirstFrame() override;
};

}  // namespace bw
