#pragma once

#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class SceneObject;

// The main menu's entrance: the sign swings in, the logo grows, the three buttons pop up one after
// another and the panel's bubbles (everything tagged "GUIBubble") pop in in a random order. Nothing
// moves until Animate: the language chooser calls it once the player's language is known.
class MainMenu : public Behaviour {
 public:
  static constexpr const char* kBubbleTag = "GUIBubble";
  // Seconds from Animate to the first bubble.
  static constexpr double kBubbleWait = 1.3;

  Ref<SceneObject> SignObject;
  Ref<SceneObject> LogoObject;
  Ref<SceneObject> PlayObject;
  Ref<SceneObject> SettingsObject;
  Ref<SceneObject> InfoObject;

  void Animate();

  const std::vector<Ref<SceneObject>>& bubbles() const { return _bubbles; }

 protected:
  void onCreate() override;

 private:
  Routine AnimateBubbles();

  std::vector<Ref<SceneObject>> _bubbles;
  // Where the sign hangs at rest: a second entrance swings back to it, not to wherever the first
  // swing had got to.
  Quaternion _signRest = Quaternion::identity();
  RoutineId _bubbleRoutine{};
};

}  // namespace bw
