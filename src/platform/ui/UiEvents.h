#pragma once

#include "platform/loop/EngineSystem.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/PointerTarget.h"

namespace bw {

class Canvas;
class Screen;

// The topmost raycast target under a point, and whether a canvas group that is not interactable
// stands over it (then nothing there takes the pointer).
struct UiHit {
  SceneObject* object = nullptr;
  Canvas* canvas = nullptr;
  bool blocked = false;
};

// Sends the first touch to the canvases' widgets. A press starts when the touch count goes from 0
// to more, a release when it goes back to 0; in between the touch drags. The press goes to the
// topmost raycast target under it (the canvas with the highest sorting order first, then later
// objects in hierarchy order over earlier ones) and from there up to the first object that wants
// presses, and to the first that wants drags; a release over the pressed object clicks it. A drag
// of another object than the pressed one (a scroll view under its buttons) takes the press over
// once the finger has moved the drag threshold. The touches stay the game's too: nothing here
// hides them from Input.
//
// It runs in frame step 2, once every system has taken the frame's input, so it does not matter
// in which order the systems were added; the canvases are laid out first, so the pointer meets
// what the game moved since the last frame was drawn.
class UiEvents : public EngineSystem {
 public:
  static UiEvents& of(Engine& engine);

  void physicsStep(Engine& engine, float scaledDt) override;

  static UiHit raycast(Engine& engine, Vector2 screen);
  // The first object from `from` up (inside its canvas) with a pointer target that wants
  // `interest` (PointerTarget::Interest bits).
  static SceneObject* targetFor(SceneObject* from, unsigned interest);

  // Pixels the finger travels before a drag begins: ten canvas units at the screen's scale.
  static float dragThreshold(const Screen& screen);

  bool pointerDown() const { return down_; }
  bool dragging() const { return dragging_; }
  SceneObject* pressed() const { return press_.get(); }
  SceneObject* dragged() const { return drag_.get(); }

 private:
  void press(Engine& engine, Vector2 at);
  void move(Engine& engine, Vector2 to);
  void release(Engine& engine, Vector2 at);

  bool down_ = false;
  bool dragging_ = false;
  bool clickable_ = false;
  Vector2 pressAt_{0, 0};
  Vector2 last_{0, 0};
  Ref<SceneObject> press_;
  Ref<SceneObject> drag_;
};

}  // namespace bw
