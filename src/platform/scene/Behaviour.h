#pragma once

#include <functional>

#include "platform/scene/CallKey.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

namespace bw {

class Collider;
class Engine;
class SceneHost;

// Game logic attached to a scene object. The engine calls the steps below; a subclass overrides
// those it needs. A behaviour on an object that is not active waits for its creation step until
// the object first becomes active.
class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isRunning() const;

  // Routines belong to this behaviour: they stop when its object is deactivated or destroyed.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();
  bool isRoutineRunning(RoutineId id) const;

  // Delayed calls of this behaviour's own operations, on scaled game time.
  template <class T>
  void callAfter(void (T::*op)(), double seconds) {
    scheduleCall(callKeyOf(op), bindOp(op), seconds, -1);
  }
  template <class T>
  void callEvery(void (T::*op)(), double first, double every) {
    scheduleCall(callKeyOf(op), bindOp(op), first, every < 0 ? 0 : every);
  }
  template <class T>
  void cancelCalls(void (T::*op)()) {
    auto k = callKeyOf(op);
    cancelScheduled(&k);
  }
  void cancelCalls() { cancelScheduled(nullptr); }
  template <class T>
  bool isCallPending(void (T::*op)()) const {
    auto k = callKeyOf(op);
    return callsPending(&k);
  }
  bool isCallPending() const { return callsPending(nullptr); }

  bool created() const { return created_; }

 protected:
  // On creation: once, when the object is first active in a scene.
  virtual void onCreate() {}
  // At the start of the first frame in which the behaviour is active and enabled.
  virtual void onFirstFrame() {}
  // Every frame while active and enabled, in creation order.
  virtual void onFrame() {}
  // After every behaviour's frame step, routines, delayed calls and tweens.
  virtual void afterFrame() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onOverlapBegin(Collider& /*other*/) {}
  virtual void onOverlapEnd(Collider& /*other*/) {}

  Engine& engine() const;

 private:
  friend class Engine;
  friend class SceneObject;
  friend class Physics;

  // The engine of the object, or the running one while the object is not in a scene.
  SceneHost& host() const;

  template <class T>
  std::function<void()> bindOp(void (T::*op)()) {
    Ref<T> self(static_cast<T*>(this));
    return [self, op] {
      if (T* t = self.get()) (t->*op)();
    };
  }
  void scheduleCall(CallKey key, std::function<void()> call, double delay, double every);
  void cancelScheduled(const CallKey* key);
  bool callsPending(const CallKey* key) const;

  bool enabled_ = true;
  bool created_ = false;
  bool enableDone_ = false;  // on-enable ran and on-disable is still due
  bool firstFrameDone_ = false;
};

}  // namespace bw
