#pragma once

#include <string_view>

#include "platform/scene/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenCallback.h"
#include "platform/tween/TweenOptions.h"
#include "platform/tween/TweenUpdate.h"
#include "platform/tween/Tweens.h"

namespace bw {

class SceneObject;

// Starting and stopping tweens on scene objects. Each call goes to the tweens of the object's engine
// (or the current engine, for an object not yet placed in a scene) and returns an id for stop().
//
//   Tween::moveTo(obj, {.to = {0, -50, 0}, .ease = Ease::EaseOutBack, .local = true});
//   Tween::scaleFrom(logo, {.from = Vector3::zero(), .ease = Ease::EaseOutBack});
//   Tween::rotateBy(ring, {.by = {0, 0, 720}, .time = 50, .ease = Ease::Linear, .loop = TweenLoop::Loop});
//   Tween::punchRotation(header, {.amount = {0, 0, -90}, .time = 2});
//   Tween::valueTo(object(), {.from = 0, .to = 1, .time = 0.7f}, this, &EndScreen::FadeTextIn);
//   Tween::moveTo(obj, {.to = target, .ease = Ease::Linear, .onComplete = TweenCallback::bind(this,
//   &Walker::Complete)});
//
// Callbacks hold their receiver through a Ref (a receiver given as a pointer is turned into one),
// so one whose receiver is gone is skipped.
//
// Positions and rotations are world values unless `.local` is set; scale is always the local
// scale. Rotations are euler degrees: rotateTo turns the short way on each axis, rotateFrom and
// rotateBy turn through the angles as given, so rotateBy can spin several times. The rules of
// start, conflict, pausing, completion and looping are those of Tweens.
class Tween {
 public:
  static TweenId moveTo(SceneObject& object, TweenTo settings);
  // Puts the object at `from` at once, then moves it back to where it was.
  static TweenId moveFrom(SceneObject& object, TweenFrom settings);
  static TweenId scaleTo(SceneObject& object, TweenTo settings);
  static TweenId scaleFrom(SceneObject& object, TweenFrom settings);
  static TweenId rotateTo(SceneObject& object, TweenTo settings);
  static TweenId rotateFrom(SceneObject& object, TweenFrom settings);
  static TweenId rotateBy(SceneObject& object, TweenBy settings);
  // The ease for an entrance: as given, or with reduced motion the same length of glide without
  // the swing past its place. Only where it looks; the time a tween ends stays the same either way.
  static Ease entranceEase(Ease ease);
  static TweenId punchRotation(SceneObject& object, TweenPunch settings);
  static TweenId punchScale(SceneObject& object, TweenPunch settings);

  // A value from settings.from to settings.to handed to `update` every step; the object only carries
  // the tween (it pauses and dies with it, and is what stopTweens names).
  static TweenId valueTo(SceneObject& object, TweenValue settings, TweenUpdate update);
  template <class T, class C, class P>
  static TweenId valueTo(SceneObject& object, TweenValue settings, Ref<T> receiver, void (C::*update)(P)) {
    return valueTo(object, std::move(settings), TweenUpdate::bind(receiver, update));
  }
  template <class T, class C, class P>
  static TweenId valueTo(SceneObject& object, TweenValue settings, T* receiver, void (C::*update)(P)) {
    return valueTo(object, std::move(settings), TweenUpdate::bind(receiver, update));
  }

  // Stops without completion; objects keep the values reached so far.
  static void stop(TweenId id);
  static void stopTweens(SceneObject& object);
  static void stopTweens(SceneObject& object, std::string_view name);
  // Whether any tween is waiting or running on the object.
  static bool isTweening(const SceneObject& object);
};

}  // namespace bw
