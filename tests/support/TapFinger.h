#pragma once

#include <string>

#include "platform/input/InputSource.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiLayout.h"

namespace bw::test {

// The object at "Root/Child/...", the first part a root's name; null when there is none.
inline SceneObject* findPath(Engine& engine, const std::string& path) {
  const auto slash = path.find('/');
  SceneObject* root = engine.find(path.substr(0, slash));
  if (!root || slash == std::string::npos) return root;
  return root->findChild(path.substr(slash + 1));
}

// A button a finger can press now: shown, fully faded in and grown, and in an interactable group.
inline bool pressable(SceneObject* o) {
  if (!o || !o->isActiveInTree()) return false;
  Button* button = o->component<Button>();
  return button && button->interactable && CanvasGroup::allowsInteraction(*o) && CanvasGroup::alphaOf(*o) >= 1.f &&
         o->transform().localScale().x >= 0.99f;
}

// The middle of a UI object, in screen pixels.
inline Vector2 centreOf(SceneObject& o) {
  const auto c = UiLayout::worldCorners(o);
  return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
}

// A player's finger tapping buttons, one real tap at a time: down on the button, held two more
// frames, lifted, and twenty frames left alone before it looks for the next one.
class TapFinger {
 public:
  // The first frame of a tap on `o`.
  FrameInput tap(SceneObject& o) {
    at_ = centreOf(o);
    holdLeft_ = 2;
    settle_ = 20;
    return FrameInput{{at_}};
  }
  // While a tap is held: true, with this frame's touch in `input`.
  bool held(FrameInput& input) {
    if (holdLeft_ <= 0) return false;
    --holdLeft_;
    input = FrameInput{{at_}};
    return true;
  }
  // After a tap: true for each frame the finger still waits.
  bool settling() {
    if (settle_ <= 0) return false;
    --settle_;
    return true;
  }

 private:
  Vector2 at_;
  int holdLeft_ = 0;
  int settle_ = 0;
};

}  // namespace bw::test
