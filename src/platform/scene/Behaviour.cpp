/*
 * Passes a behaviour's routines, delayed calls and enable switches on to its engine, with the
 * behaviour itself as the owner they are filed under.
 */
#include "platform/scene/Behaviour.h"

#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"

namespace bw {

Engine& Behaviour::engine() const {
  // An object that has no engine of its own uses the current one.
  Engine* e = object().engine();
  return e ? *e : Engine::current();
}

bool Behaviour::isRunning() const { return enabled_ && object().isActiveInTree() && created_; }

void Behaviour::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Engine* e = object().engine();
  // The flag is already stored, so a behaviour not yet created, or on an inactive object, just
  // remembers the new state.
  if (!e || !created_ || !object().isActiveInTree()) return;
  if (enabled) {
    e->enableBehaviour(*this);
  } else {
    e->disableBehaviour(*this);
  }
}

RoutineId Behaviour::startRoutine(Routine routine) {
  if (!object().isActiveInTree() || isDestroying()) {
    Log::warning("a routine was started on an inactive object \"" + object().name() + "\" and will not run");
    // This empty id is harmless to keep: stopRoutine and isRoutineRunning test the id before they
    // ask the engine.
    return {};
  }
  return engine().routines().start(*this, std::move(routine));
}

void Behaviour::stopRoutine(RoutineId id) {
  if (id) engine().routines().stop(id);
}

void Behaviour::stopAllRoutines() { engine().routines().stopAll(*this); }

bool Behaviour::isRoutineRunning(RoutineId id) const { return id && engine().routines().isRunning(id); }

void Behaviour::scheduleCall(DelayedCalls::Key key, std::function<void()> call, double delay, double every) {
  engine().delayedCalls().schedule(*this, key, std::move(call), delay, every);
}

// A null key stands for all of this behaviour's calls, which is what cancelCalls() without an
// argument passes.
void Behaviour::cancelScheduled(const DelayedCalls::Key* key) { engine().delayedCalls().cancel(*this, key); }

bool Behaviour::callsPending(const DelayedCalls::Key* key) const { return engine().delayedCalls().pending(*this, key); }

}  // namespace bw
