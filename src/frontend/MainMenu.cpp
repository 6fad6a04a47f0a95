/*
 * Plays the title screen's entrance in two stages. onCreate shrinks the sign, the logo and the
 * buttons to nothing and notes the sign's rotation and the tagged bubbles; Animate later grows
 * each part with its own delay and hands the bubbles to a routine. That routine shuffles them,
 * hides them and, after a wait, pops them up at staggered times. Animate may run again: it
 * restores the sign and restarts the bubbles.
 */
#include "frontend/MainMenu.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/scene/SceneObject.h"

namespace bw {

namespace {

void growTo(const Ref<SceneObject>& target, float time, float delay, Ease ease) {
  if (SceneObject* o = target.get())
    Tween::scaleTo(*o, {.to = Vector3::one(), .time = time, .delay = delay, .ease = Tween::entranceEase(ease)});
}

}  // namespace

void MainMenu::onCreate() {
  std::string missing;
  const std::pair<const char*, Ref<SceneObject>*> parts[] = {{"SignObject", &SignObject},
                                                             {"LogoObject", &LogoObject},
                                                             {"PlayObject", &PlayObject},
                                                             {"SettingsObject", &SettingsObject},
                                                             {"InfoObject", &InfoObject}};
  for (const auto& [name, ref] : parts) {
    if (SceneObject* o = ref->get())
      o->transform().setLocalScale(Vector3::zero());
    else
      missing += std::string(missing.empty() ? "" : ", ") + name;
  }
  if (!missing.empty()) Log::warning("MainMenu on \"" + object().name() + "\" has no " + missing);
  // Taken before Animate can start the swing, so it is the sign's resting angle and not one from
  // the middle of a tween.
  if (SceneObject* sign = SignObject.get()) _signRest = sign->transform().localRotation();

  const auto tagged = engine().findAllWithTag(kBubbleTag);
  _bubbles.assign(tagged.begin(), tagged.end());
}

// The start times set the order: logo at 0.7 s, play at 2.1, settings at 2.7 and info at 2.9, so
// with its one second of growth the last button is full size at 3.9 s.
void MainMenu::Animate() {
  growTo(SignObject, 1, 0, Ease::EaseInOutElastic);
  if (SceneObject* sign = SignObject.get()) {
    sign->transform().setLocalRotation(_signRest);
    Tween::rotateFrom(*sign, {.from = {0, 0, 190}, .time = 2, .delay = 0.5f, .ease = Tween::entranceEase(Ease::EaseOutElastic)});
  }
  growTo(LogoObject, 2, 0.7f, Ease::EaseOutElastic);
  growTo(PlayObject, 1, 2.1f, Ease::EaseOutElastic);
  growTo(SettingsObject, 1, 2.7f, Ease::EaseOutElastic);
  growTo(InfoObject, 1, 2.9f, Ease::EaseOutElastic);

  // A second entrance replaces the first one's bubbles instead of popping them twice.
  stopRoutine(_bubbleRoutine);
  _bubbleRoutine = startRoutine(AnimateBubbles());
}

Routine MainMenu::AnimateBubbles() {
  // The game's one random source orders them, so a run with the same seed pops the bubbles in the
  // same order.
  Random::shuffle(_bubbles);

  for (const Ref<SceneObject>& bubble : _bubbles)
    if (SceneObject* b = bubble.get()) b->transform().setLocalScale(Vector3::zero());
  co_await wait(kBubbleWait);

  for (std::size_t i = 0; i < _bubbles.size(); ++i) {
    // A fresh r for each bubble makes the spacing uneven: bubble 0 starts at once, bubble 4 after
    // 0.6 to 1 s and bubble 5 after 0.75 to 1.25 s, so neighbours may swap places.
    const float r = Random::range(0.3f, 0.5f);
    growTo(_bubbles[i], 1, r * float(i) * 0.5f, Ease::EaseOutElastic);
  }
}

BW_COMPONENT(MainMenu) {
  d.base<Behaviour>();
  d.field("SignObject", &MainMenu::SignObject);
  d.field("LogoObject", &MainMenu::LogoObject);
  d.field("PlayObject", &MainMenu::PlayObject);
  d.field("SettingsObject", &MainMenu::SettingsObject);
  d.field("InfoObject", &MainMenu::InfoObject);
  d.op("Animate", &MainMenu::Animate);
}

}  // namespace bw
