#pragma once

#include <string>
#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class SceneObject;
class SpriteRenderer;
class Text;

// What the canvas showcase does when its controls are used: the button counts its clicks in a
// label and gives the bubble sprite the next colour of a small palette, the slider grows and
// shrinks a sprite and says by how much, and the toggle shows or hides a group of sprites.
class UiDemoReaction : public Behaviour {
 public:
  Ref<Text> counter;
  std::string counterPrefix = "Clicks: ";
  Ref<SpriteRenderer> tinted;
  Ref<SceneObject> sized;
  Ref<Text> sizeLabel;
  std::string sizePrefix = "Size: ";
  Ref<SceneObject> shown;

  // Wired to the button.
  void count();
  // Wired to the slider, with its value 0..1: the scale runs from 0.5 to 1.5.
  void resize(float value);
  // Wired to the toggle.
  void show(bool on);

  int clicks() const { return clicks_; }


 private:
  int clicks_ = 0;
};

}  // namespace bw
