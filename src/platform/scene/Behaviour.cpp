/*
 * Passes a behaviour's requests for routines and delayed calls to its scene host. An object
 * outside a scene has no host of its own, so these go to the current one, which throws if none is
 * set. Enabling is different: it reads the object's own host and never falls back.
 */
#include "platform/scene/Behaviour.h"

#include "platform/io/Log.h"
#include "platform/scene/SceneHost.h"
#include "platform/scene/SceneObject.h"

namespace bw {

Engine& Behaviour::engine() const {
  Engine* e = object().engine();
  return e ? *e : SceneHost::current().engine();
}

SceneHost& Behaviour::host() const {
  SceneHost* h = object().host_;
  return h ? *h : SceneHost::current();
}

bool Behaviour::isRunning() const { return enabled_ && object().isActiveInTree() && created_; }

void Behaviour::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  SceneHost* e = object().host_;
  // With no host, before creation or on an inactive object, only the flag changes and no host call
  // is made.
  if (!e || !created_ || !object().isActiveInTree()) return;
  if (enabled) {
    e->enableBehaviour(*this);
  } else {
    e->disableBehaviour(*this);
  }
}

RoutineId Behaviour::startRoutine(Routine routine) {
  // Refusing returns a zero id, which stopRoutine and isRoutineRunning accept as naming nothing;
  // the routine's frame is freed with the parameter.
  if (!object().isActiveInTree() || isDestroying()) {
    Log::warning("a routine was started on an inactive object \"" + object().name() + "\" and will not run");
    return {};
  }
  return host().startRoutine(*this, std::move(routine));
}

void Behaviour::stopRoutine(RoutineId id) {
  if (id) host().stopRoutine(id);
}

void Behaviour::stopAllRoutines() { host().stopAllRoutines(*this); }

bool Behaviour::isRoutineRunning(RoutineId id) const { return id && host().isRoutineRunning(id); }

void Behaviour::scheduleCall(CallKey key, std::function<void()> call, double delay, double every) {
  host().scheduleCall(*this, key, std::move(call), delay, every);
}

void Behaviour::cancelScheduled(const CallKey* key) { host().cancelCalls(*this, key); }

bool Behaviour::callsPending(const CallKey* key) const { return host().callsPending(*this, key); }

}  // namespace bw
