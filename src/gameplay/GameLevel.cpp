/*
 * Ties four tuning sliders to values in GameConfig. The first frame fills sliders and labels from
 * the game; after that each Adjust method copies its slider into the game value and refreshes the
 * label. The hero reads the interval and offset as it plays, so a change there needs no further
 * call.
 */
#include "gameplay/GameLevel.h"

#include <cstdio>

#include "core/GameConfig.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace bw {

namespace {

void show(Text* label, float value) {
  if (label) label->text = GameLevel::Shown(value);
}

// The panel's start: the slider takes the value without telling its listeners, which would only
// write the same value back.
void showBoth(Slider* slider, Text* label, float value) {
  show(label, value);
  if (slider) slider->setValueWithoutNotify(value);
}

// A slider moved by the tester: its value goes to the game at once.
void take(Slider* slider, Text* label, float& field) {
  // Without a slider there is no new value, so the game value and its label both stay.
  if (!slider) return;
  field = slider->value();
  show(label, field);
}

}  // namespace

std::string GameLevel::Shown(float value) {
  // Seven digits hide float noise: 0.05f is stored as about 0.0500000007 and prints as 0.05. Even
  // a long result such as -1.234567e-38 has 13 characters and fits.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", double(value));
  return buf;
}

void GameLevel::onCreate() {
  // Zero counts as not set. Filling it in here, before the first frame, lets the panel show the
  // value in use.
  if (GameConfig::GameSpeedModifier == 0) GameConfig::GameSpeedModifier = gameSpeed;
}

void GameLevel::onFirstFrame() {
  if (speedGainText == nullptr) return;
  showBoth(speedGainSlider.get(), speedGainText.get(), GameConfig::NumBubblesSpeedGained);
  showBoth(intervalSlider.get(), intervalText.get(), GameConfig::NumBubblesInterval);
  showBoth(gameSpeedSlider.get(), gameSpeedText.get(), GameConfig::GameSpeedModifier);
  showBoth(bubbleOffsetSlider.get(), bubbleOffsetText.get(), GameConfig::BubbleOffset);
}

// Each Adjust method must pair slider, label and value as onFirstFrame does, or moving a slider
// would change a different setting from the one it showed.
void GameLevel::AdjustOffset() { take(bubbleOffsetSlider.get(), bubbleOffsetText.get(), GameConfig::BubbleOffset); }

void GameLevel::AdjustSpeedGain() {
  take(speedGainSlider.get(), speedGainText.get(), GameConfig::NumBubblesSpeedGained);
}

void GameLevel::AdjustInterval() { take(intervalSlider.get(), intervalText.get(), GameConfig::NumBubblesInterval); }

void GameLevel::AdjustSpeed() { take(gameSpeedSlider.get(), gameSpeedText.get(), GameConfig::GameSpeedModifier); }

BW_COMPONENT(GameLevel) {
  d.base<Behaviour>();
  d.field("gameSpeed", &GameLevel::gameSpeed);
  d.field("gameSpeedSlider", &GameLevel::gameSpeedSlider);
  d.field("gameSpeedText", &GameLevel::gameSpeedText);
  d.field("bubbleOffsetSlider", &GameLevel::bubbleOffsetSlider);
  d.field("bubbleOffsetText", &GameLevel::bubbleOffsetText);
  d.field("speedGainSlider", &GameLevel::speedGainSlider);
  d.field("speedGainText", &GameLevel::speedGainText);
  d.field("intervalSlider", &GameLevel::intervalSlider);
  d.field("intervalText", &GameLevel::intervalText);
  d.op("AdjustOffset", &GameLevel::AdjustOffset);
  d.op("AdjustSpeedGain", &GameLevel::AdjustSpeedGain);
  d.op("AdjustInterval", &GameLevel::AdjustInterval);
  d.op("AdjustSpeed", &GameLevel::AdjustSpeed);
}

}  // namespace bw
