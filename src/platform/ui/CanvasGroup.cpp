/*
 * Answers two questions about an object by walking from it up through its parents: whether input
 * is allowed, and how much its drawing is faded.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/describe/ComponentTypes.h"
#include "platform/scene/SceneObject.h"

namespace bw {

bool CanvasGroup::allowsInteraction(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent())
    for (const CanvasGroup* g : o->componentsOf<CanvasGroup>())
      if (!g->interactable) return false;
  return true;
}

float CanvasGroup::alphaOf(const SceneObject& object) {
  float a = 1;
  // Each alpha is clamped before it multiplies, so 0.5 under 0.5 gives 0.25 and 3 counts as 1.
  for (const SceneObject* o = &object; o; o = o->parent())
    for (const CanvasGroup* g : o->componentsOf<CanvasGroup>()) a *= std::clamp(g->alpha, 0.f, 1.f);
  return a;
}

BW_COMPONENT(CanvasGroup) {
  d.field("alpha", &CanvasGroup::alpha).range(0, 1);
  d.field("interactable", &CanvasGroup::interactable);
  d.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace bw
