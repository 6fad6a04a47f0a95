/*
 * Runs a clock for the current state, turns it into a frame index and puts that frame's picture on
 * the object's sprite renderer. Activation joins the engine's draw list and starts the default
 * state; after that advance moves the clock and touches the renderer only when the index changes.
 * The current state is kept by name and looked up at each use, so the list of states can grow or
 * be replaced without leaving a stale pointer.
 */
#include "platform/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"

namespace bw {

void Animator::addState(AnimationState state) {
  auto it = std::find_if(states_.begin(), states_.end(), [&](const AnimationState& s) { return s.name == state.name; });
  if (it != states_.end()) {
    *it = std::move(state);
    // Replacing the state being played keeps its clock, but the index is worked out again because
    // the new version may have fewer frames and show indexes without a check.
    if (it->name == current_) {
      frame_ = frameAt(*it, stateTime_);
      show();
    }
    return;
  }
  // Decided before the push, since the move empties state.name.
  const bool isDefault = defaultState.empty() || defaultState == state.name;
  states_.push_back(std::move(state));
  // States added to an animator that is already running: the default starts as it would have.
  if (isDefault && current_.empty() && active_) startDefault();
}

void Animator::setStates(std::vector<AnimationState> states) {
  states_.clear();
  // Forgetting the current state lets addState start the default again while the animator is
  // active.
  current_.clear();
  for (auto& s : states) addState(std::move(s));
}

const AnimationState* Animator::findState(std::string_view name) const {
  for (auto& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

bool Animator::play(std::string_view name, bool restart) {
  const AnimationState* s = findState(name);
  if (!s) {
    Log::warning("Animator on \"" + object().name() + "\" has no state \"" + std::string(name) + "\"");
    return false;
  }
  if (current_ == name && !restart) return true;
  current_ = s->name;
  stateTime_ = 0;
  frame_ = 0;
  show();
  return true;
}

bool Animator::finished() const {
  const AnimationState* s = findState(current_);
  // True as soon as the last frame appears, not when its time is up: 4 frames at 8 per second
  // finish at 0.375 s, and a single frame at once.
  return s && !s->loop && !s->frames.empty() && frame_ == int(s->frames.size()) - 1;
}

int Animator::frameAt(const AnimationState& s, float t) const {
  const int n = int(s.frames.size());
  if (n == 0) return 0;
  // A hair of slack so that t = k / fps lands on frame k despite rounding.
  const double index = std::floor(double(t) * double(s.framesPerSecond) + 1e-4);
  // A negative speed can take the clock below zero; the first frame is held there.
  if (index < 0) return 0;
  if (s.loop) return int(std::fmod(index, double(n)));
  // With 4 frames at 10 per second, 0.55 s gives index 5: frame 1 when looping, frame 3 when not.
  // The comparison is made in double, so a huge index never reaches the cast.
  return index >= n - 1 ? n - 1 : int(index);
}

void Animator::advance(float dt) {
  const AnimationState* s = findState(current_);
  if (!s || !enabled) return;
  stateTime_ += dt * speed;
  // Keep the clock of a looping state short so float precision never drifts.
  const float period = s->framesPerSecond > 0 ? float(s->frames.size()) / s->framesPerSecond : 0;
  // Whole periods are removed, so the picture does not jump: 8 frames at 4 per second last 2 s,
  // and a clock of 128.5 s becomes 0.5 s, frame 2 either way.
  if (s->loop && period > 0 && stateTime_ >= period * 64) stateTime_ = std::fmod(stateTime_, period);
  int f = frameAt(*s, stateTime_);
  if (f != frame_) {
    frame_ = f;
    show();
  }
}

void Animator::show() {
  const AnimationState* s = findState(current_);
  // A state without frames leaves the previous picture standing.
  if (!s || s->frames.empty()) return;
  if (auto* r = object().component<SpriteRenderer>()) r->sprite = s->frames[std::size_t(frame_)];
}

Animator::~Animator() { DrawList<Animator>::leaveItsList(*this); }

void Animator::activationChanged(bool active) {
  active_ = active;
  if (active) {
    DrawList<Animator>::of(*object().engine()).join(*this);
  } else {
    DrawList<Animator>::of(*object().engine()).leave(*this);
  }
  // Cleared on leaving too, so an inactive animator reports no current state.
  current_.clear();
  if (active) startDefault();
}

void Animator::startDefault() {
  // With no states yet nothing starts; addState calls this again when the default arrives.
  if (states_.empty()) return;
  const AnimationState* s = defaultState.empty() ? &states_.front() : findState(defaultState);
  if (!s) {
    Log::warning("Animator on \"" + object().name() + "\" has no state \"" + defaultState + "\"");
    s = &states_.front();
  }
  current_ = s->name;
  stateTime_ = 0;
  frame_ = 0;
  show();
}

BW_RECORD(AnimationState) {
  d.field("name", &AnimationState::name);
  d.field("frames", &AnimationState::frames);
  d.field("framesPerSecond", &AnimationState::framesPerSecond).range(0, 1000);
  d.field("loop", &AnimationState::loop);
}

BW_COMPONENT(Animator) {
  d.enumValues<AnimatorUpdateMode>(
      {{"scaled", AnimatorUpdateMode::Scaled}, {"unscaled", AnimatorUpdateMode::Unscaled}});
  d.field("speed", &Animator::speed).range(-100, 100);
  d.field("updateMode", &Animator::updateMode);
  d.field("defaultState", &Animator::defaultState);
  d.field("enabled", &Animator::enabled);
  // The list needs a setter because replacing it must also reset what is playing; speed and
  // enabled are simply read at each advance.
  d.property("states", &Animator::states, &Animator::setStates);
}

}  // namespace bw
