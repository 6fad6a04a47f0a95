#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenCallback.h"
#include "platform/tween/TweenOptions.h"
#include "platform/tween/TweenUpdate.h"

namespace bw {

class SceneObject;
class Time;

// What a tween animates. Move, scale, rotate (to, from and by alike), punch rotation and punch
// scale each allow one running tween per object; value tweens run side by side.
enum class TweenKind : std::uint8_t { Move, Scale, Rotate, RotateBy, PunchRotation, PunchScale, Value };

// Names one started tween, for stopping it. The default (0) names none.
struct TweenId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const TweenId&) const = default;
};

// Runs the tweens started on scene objects; the engine advances it once a frame, after routines and
// delayed calls. Game code starts tweens through the Tween functions, which find the right Tweens.
//
// The rules:
// - A tween waits out its delay, then starts: a running tween of the same kind on the same object
//   is stopped, and a to- or by-tween reads its start value from the object. Tweens start before
//   any tween takes its step in that advance, so a replaced tween never moves the object again. A
//   punch that replaces a running punch keeps that punch's resting value, so the object still
//   settles where it was.
// - A tween's clock is the scaled frame time. It stands still while the object is not active in the
//   hierarchy, and the tween is dropped, without callbacks, once the object is gone.
// - A tween started during a frame before the advance takes part in that advance with no time
//   elapsed, so it ends a whole duration of game time after the moment it was started.
// - A once tween ends exactly on its end value and then runs its completion, at most once. Looping
//   and ping-pong tweens never complete; they run until stopped. A zero-length tween completes on
//   its first step whatever its loop.
// - Callbacks may start and stop tweens (this one too), deactivate and destroy objects: tweens
//   started during an advance take part from the next one, stopped ones are skipped, and the
//   callback's exception is logged without breaking the pass.
class Tweens {
 public:
  // Everything a tween needs; built by the Tween functions.
  struct Plan {
    TweenKind kind = TweenKind::Move;
    Vector3 from;     // start value, when fromGiven
    Vector3 to;       // end value; the offset for rotate-by; the reach for punches
    Quaternion rest;  // exact rotation to end on, when hasRest
    bool fromGiven = false;
    bool hasRest = false;
    bool local = false;
    float time = 1;
    float delay = 0;
    Ease ease = Ease::EaseOutExpo;
    TweenLoop loop = TweenLoop::None;
    std::string name;
    TweenCallback onComplete;
    TweenUpdate onUpdate;
  };

  explicit Tweens(const Time& time);
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  TweenId start(SceneObject& target, Plan plan);

  // Stops without completion; the object keeps the value it has reached.
  void stop(TweenId id);
  void stopAll(const SceneObject& target);
  void stopNamed(const SceneObject& target, std::string_view name);

  // Whether the tween is still waiting or running.
  bool isRunning(TweenId id) const;
  // Whether any tween, waiting or running, is on the object.
  bool isTweening(const SceneObject& target) const;
  // Tweens waiting or running.
  std::size_t count() const { return entries_.size() - stopped_; }

  // Advances every tween by the frame's scaled time.
  void advance();
  const Time& time() const { return time_; }

 private:
  // Callbacks and name live apart from the hot data the advance walks.
  struct Extra {
    std::string name;
    TweenCallback onComplete;
    TweenUpdate onUpdate;
  };
  struct Entry {
    Ref<SceneObject> target;
    std::uint64_t id = 0;
    TweenKind kind = TweenKind::Move;
    Ease ease = Ease::EaseOutExpo;
    TweenLoop loop = TweenLoop::None;
    std::uint8_t flags = 0;
    float duration = 1;
    float clock = 0;  // below 0 while the delay runs; then seconds since the start
    Vector3 from;
    Vector3 to;
    Quaternion rest;
    std::unique_ptr<Extra> extra;
  };

  void startIfDue(std::size_t index, float dt);
  void step(std::size_t index, float dt);
  void begin(Entry& e, SceneObject& target);
  void apply(Entry& e, SceneObject& target, float progress);
  void finish(std::size_t index, SceneObject& target);
  void runUpdate(Extra* extra, float value);
  void markStopped(Entry& e);
  Entry* find(std::uint64_t id);
  const Entry* find(std::uint64_t id) const;
  void compact();

  const Time& time_;
  std::vector<Entry> entries_;  // in start order, so ids ascend
  // Per object, the id of its running tween of each conflicting kind.
  std::unordered_map<std::uint64_t, std::array<std::uint64_t, 5>> running_;
  std::size_t stopped_ = 0;  // entries marked stopped, removed at the end of the pass
  std::size_t waiting_ = 0;  // entries not yet started
  std::uint64_t nextId_ = 1;
  std::int64_t lastAdvancedFrame_ = 0;
  bool advancing_ = false;
};

}  // namespace bw
