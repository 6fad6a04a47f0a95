#pragma once

#include <cstdint>
#include <string>

#include "platform/math/Vector3.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenCallback.h"

namespace bw {

// What a tween does when it reaches its end: stop there, start again from the beginning, or run
// back to the start and forth again.
enum class TweenLoop : std::uint8_t { None, Loop, PingPong };

// Settings of the tween kinds, written with designated initialisers; whatever is left out takes the
// default below (1 s, no delay, ease-out-expo, once, world space, no name, no completion):
//   Tween::moveTo(obj, {.to = {0, 2, 0}, .time = 0.5f, .ease = Ease::EaseOutBack, .local = true});
// `time` and `delay` are seconds of scaled game time; negative values count as 0. `local` picks the
// local position or rotation instead of the world one. `name` lets the tween be stopped by name.

// Move, scale or rotate to an end value.
struct TweenTo {
  Vector3 to{};
  float time = 1;
  float delay = 0;
  Ease ease = Ease::EaseOutExpo;
  TweenLoop loop = TweenLoop::None;
  bool local = false;
  std::string name{};
  TweenCallback onComplete{};
};

// Move, scale or rotate from a start value, set at once, back to the value the object had.
struct TweenFrom {
  Vector3 from{};
  float time = 1;
  float delay = 0;
  Ease ease = Ease::EaseOutExpo;
  TweenLoop loop = TweenLoop::None;
  bool local = false;
  std::string name{};
  TweenCallback onComplete{};
};

// Rotate by euler degrees from the rotation the object has when the tween starts.
struct TweenBy {
  Vector3 by{};
  float time = 1;
  float delay = 0;
  Ease ease = Ease::EaseOutExpo;
  TweenLoop loop = TweenLoop::None;
  bool local = false;
  std::string name{};
  TweenCallback onComplete{};
};

// A shake away from the value the object has when the punch starts and back to it. `amount` is
// the reach per axis (euler degrees for rotation, scale units for scale). Punches follow their own
// decaying curve, so they take no ease.
struct TweenPunch {
  Vector3 amount{};
  float time = 1;
  float delay = 0;
  TweenLoop loop = TweenLoop::None;
  bool local = false;
  std::string name{};
  TweenCallback onComplete{};
};

// A plain number running from `from` to `to`, handed to an update operation every step.
struct TweenValue {
  float from = 0;
  float to = 1;
  float time = 1;
  float delay = 0;
  Ease ease = Ease::EaseOutExpo;
  TweenLoop loop = TweenLoop::None;
  std::string name{};
  TweenCallback onComplete{};
};

}  // namespace bw
