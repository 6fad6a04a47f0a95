/*
 * Turns the settings of each kind of tween into a plan and starts it on the tween list of the
 * engine the object belongs to. Tweens towards a value pass their target on, while tweens from a
 * value read the object's present state as the target and then move the object to the start.
 * Punches are scaled by the comfort settings before they are planned. Stopping and querying by
 * object go to the same list as starting.
 */
#include "platform/loop/Tween.h"

#include <utility>

#include "platform/io/Comfort.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"

namespace bw {

// Meant for things coming into view: with reduced motion on, the ease is swapped for its calm
// counterpart, otherwise it passes through unchanged.
Ease Tween::entranceEase(Ease ease) { return Comfort::reducedMotion() ? calmEase(ease) : ease; }

namespace {

// An object that is in no engine falls back to the current one.
Tweens& tweensOf(const SceneObject& object) {
  Engine* engine = object.engine();
  return engine ? engine->tweens() : Engine::current().tweens();
}

// Copies what the settings types have in common. The name and completion callback are moved out,
// so the settings are used up by this call.
template <class Settings>
Tweens::Plan planOf(TweenKind kind, Settings& s) {
  Tweens::Plan plan;
  plan.kind = kind;
  plan.time = s.time;
  plan.delay = s.delay;
  plan.loop = s.loop;
  plan.name = std::move(s.name);
  plan.onComplete = std::move(s.onComplete);
  // Not every settings type has an ease or a local flag; where one is absent, the plan keeps its
  // own default.
  if constexpr (requires { s.ease; }) plan.ease = s.ease;
  if constexpr (requires { s.local; }) plan.local = s.local;
  return plan;
}

Tweens::Plan toSpec(TweenKind kind, TweenTo& s) {
  Tweens::Plan plan = planOf(kind, s);
  plan.to = s.to;
  return plan;
}

// A from-tween ends on the value the object has now and starts on `from`, set here at once.
Tweens::Plan fromSpec(TweenKind kind, TweenFrom& s, Vector3 now) {
  Tweens::Plan plan = planOf(kind, s);
  plan.from = s.from;
  plan.to = now;
  plan.fromGiven = true;
  return plan;
}

// Maps [0, 360) onto (-180, 180]: 350 becomes -10, 180 stays 180 and 181 becomes -179.
float aroundZero(float degrees) { return degrees > 180.f ? degrees - 360.f : degrees; }

}  // namespace

TweenId Tween::moveTo(SceneObject& object, TweenTo settings) {
  return tweensOf(object).start(object, toSpec(TweenKind::Move, settings));
}

TweenId Tween::moveFrom(SceneObject& object, TweenFrom settings) {
  Transform& tr = object.transform();
  // The resting position must be read before the object is moved below, or the tween would end
  // where it starts. It is read in the same space, local or world, that the start is written in.
  Tweens::Plan plan = fromSpec(TweenKind::Move, settings, settings.local ? tr.localPosition() : tr.position());
  if (settings.local) {
    tr.setLocalPosition(settings.from);
  } else {
    tr.setPosition(settings.from);
  }
  return tweensOf(object).start(object, std::move(plan));
}

TweenId Tween::scaleTo(SceneObject& object, TweenTo settings) {
  return tweensOf(object).start(object, toSpec(TweenKind::Scale, settings));
}

TweenId Tween::scaleFrom(SceneObject& object, TweenFrom settings) {
  Transform& tr = object.transform();
  // Reads and writes the local scale whatever the local flag says.
  Tweens::Plan plan = fromSpec(TweenKind::Scale, settings, tr.localScale());
  tr.setLocalScale(settings.from);
  return tweensOf(object).start(object, std::move(plan));
}

TweenId Tween::rotateTo(SceneObject& object, TweenTo settings) {
  return tweensOf(object).start(object, toSpec(TweenKind::Rotate, settings));
}

TweenId Tween::rotateFrom(SceneObject& object, TweenFrom settings) {
  Transform& tr = object.transform();
  const Quaternion now = settings.local ? tr.localRotation() : tr.rotation();
  // Angles read back come in [0, 360); a resting -10 degrees should read -10, not 350, so that the
  // turn back from the given angle is the one the numbers say.
  const Vector3 e = now.rotationDegrees();
  Tweens::Plan plan = fromSpec(TweenKind::Rotate, settings, {aroundZero(e.x), aroundZero(e.y), aroundZero(e.z)});
  // The exact rotation goes along with the angles, which are only one way of writing it down.
  plan.rest = now;
  plan.hasRest = true;
  const Quaternion start = Quaternion::fromDegrees(settings.from);
  if (settings.local) {
    tr.setLocalRotation(start);
  } else {
    tr.setRotation(start);
  }
  return tweensOf(object).start(object, std::move(plan));
}

TweenId Tween::rotateBy(SceneObject& object, TweenBy settings) {
  Tweens::Plan plan = planOf(TweenKind::RotateBy, settings);
  // The plan's target field holds the turn to add here, not a final rotation.
  plan.to = settings.by;
  return tweensOf(object).start(object, std::move(plan));
}

TweenId Tween::punchRotation(SceneObject& object, TweenPunch settings) {
  Tweens::Plan plan = planOf(TweenKind::PunchRotation, settings);
  // A motion scale of 0.5 would turn a punch of 10 degrees into 5; the duration is left as given.
  plan.to = settings.amount * Comfort::motionScale();
  return tweensOf(object).start(object, std::move(plan));
}

TweenId Tween::punchScale(SceneObject& object, TweenPunch settings) {
  Tweens::Plan plan = planOf(TweenKind::PunchScale, settings);
  plan.to = settings.amount * Comfort::motionScale();
  return tweensOf(object).start(object, std::move(plan));
}

TweenId Tween::valueTo(SceneObject& object, TweenValue settings, TweenUpdate update) {
  Tweens::Plan plan = planOf(TweenKind::Value, settings);
  // A single number travels in x, with y and z held at zero, so values share the vector fields of
  // the other kinds.
  plan.from = {settings.from, 0, 0};
  plan.to = {settings.to, 0, 0};
  plan.onUpdate = std::move(update);
  return tweensOf(object).start(object, std::move(plan));
}

void Tween::stop(TweenId id) {
  // There is no object here to find an engine by, so the current one is asked; when no engine is
  // alive the call does nothing.
  if (Engine* engine = Engine::currentOrNull()) engine->tweens().stop(id);
}

void Tween::stopTweens(SceneObject& object) { tweensOf(object).stopAll(object); }

void Tween::stopTweens(SceneObject& object, std::string_view name) { tweensOf(object).stopNamed(object, name); }

bool Tween::isTweening(const SceneObject& object) { return tweensOf(object).isTweening(object); }

}  // namespace bw
