#pragma once

#include <string_view>

#include "platform/scene/Component.h"

namespace bw {

class SceneObject;

// Settings for a whole subtree: its drawing is multiplied by `alpha`; while not `interactable`
// its widgets take no input (a press there goes to nothing, not to what lies below); without
// `blocksRaycasts` the pointer passes through the subtree to whatever is under it.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  // No group on the object or above it is set not to be interactable.
  static bool allowsInteraction(const SceneObject& object);
  // Product of the alphas of the groups on the object and above it.
  static float alphaOf(const SceneObject& object);

};

}  // namespace bw
