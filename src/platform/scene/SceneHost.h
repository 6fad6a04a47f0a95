#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/CallKey.h"
#include "platform/scene/Routine.h"

namespace bw {

class Behaviour;
class Component;
class Engine;
class SceneObject;

// The engine as scene objects and behaviours reach it: what they tell it (an object became active,
// a component was attached, a behaviour was enabled) and where their routines and delayed calls
// run. Declared here and implemented by the engine, so that the scene stands below the loop that
// runs it.
class SceneHost {
 public:
  // The host made last and still alive; null when there is none.
  static SceneHost* currentOrNull();
  // The same, for a caller that needs one: throws when no engine is running.
  static SceneHost& current();

  // The engine behind this host.
  virtual Engine& engine() = 0;

 protected:
  SceneHost() = default;
  virtual ~SceneHost() = default;
  SceneHost(const SceneHost&) = delete;
  SceneHost& operator=(const SceneHost&) = delete;
  static void setCurrent(SceneHost* host);

 private:
  friend class Behaviour;
  friend class SceneObject;

  virtual void objectActivated(SceneObject& object) = 0;
  virtual void objectDeactivated(SceneObject& object) = 0;
  virtual void componentAttached(Component& c) = 0;
  // Marks a detached tree as this host's, before it becomes active.
  virtual void attachTree(SceneObject& object) = 0;
  // The list that holds this root object: the scene's roots, or the objects kept across scenes.
  virtual std::vector<std::unique_ptr<SceneObject>>& rootListOf(const SceneObject& root) = 0;
  // Takes an object out of its parent's children or its root list; null when it is in neither.
  virtual std::unique_ptr<SceneObject> detach(SceneObject& object) = 0;
  // Places an object at the end of the current scene's roots.
  virtual void addRoot(std::unique_ptr<SceneObject> root) = 0;

  virtual void enableBehaviour(Behaviour& b) = 0;
  virtual void disableBehaviour(Behaviour& b) = 0;

  virtual RoutineId startRoutine(Behaviour& owner, Routine routine) = 0;
  virtual void stopRoutine(RoutineId id) = 0;
  virtual void stopAllRoutines(const Behaviour& owner) = 0;
  virtual bool isRoutineRunning(RoutineId id) const = 0;

  virtual void scheduleCall(Behaviour& owner, CallKey key, std::function<void()> call, double delay, double every) = 0;
  // Cancels the owner's calls with this key, or all of them when key is null.
  virtual void cancelCalls(const Behaviour& owner, const CallKey* key) = 0;
  virtual bool callsPending(const Behaviour& owner, const CallKey* key) const = 0;
};

}  // namespace bw
