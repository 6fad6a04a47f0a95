#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/loop/DelayedCalls.h"
#include "platform/loop/EngineServices.h"
#include "platform/loop/EngineSystem.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneHost.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "platform/tween/Tweens.h"

namespace bw {

class Application;
class Behaviour;
class Component;
class Resources;
class Screen;

// Owns the scene tree, runs the frame loop and keeps what its parts share: the screen, the
// application, the draw lists. Scene objects and behaviours reach the engine they run in through
// SceneHost; the most recently made engine still alive is the current one, for the few places
// that have neither.
class Engine final : private SceneHost {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static Engine* currentOrNull();

  // One whole frame with this unscaled frame time, in seconds.
  void step(float frameTime);

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Scenes& scenes() { return scenes_; }
  Scene& scene() { return *scene_; }
  RoutineScheduler& routines() { return routines_; }
  DelayedCalls& delayedCalls() { return delayedCalls_; }
  Tweens& tweens() { return tweens_; }
  // What this engine draws into.
  Screen& screen() const { return *screen_; }
  // The program this engine runs in: focus, background, quitting.
  Application& application() const { return *application_; }
  // The content folders this engine reads and what it has loaded from them (made by the content
  // layer, which stands above the loop).
  Resources& resources();
  // What the parts above the loop keep once per engine (draw lists, the screen), made on first use.
  template <class T>
  T& service() {
    return services_.get<T>();
  }

  // A new empty object, active, at the scene's root or under `parent`.
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  // Places a detached tree in the scene (or under `parent`) and runs its behaviours' creation.
  SceneObject& adopt(std::unique_ptr<SceneObject> tree, SceneObject* parent = nullptr);
  // Scene objects and components that may live at once. A template instantiated past it is not
  // made (null), with one warning naming the bound, so that a scene that keeps making objects
  // cannot take all the memory there is.
  static constexpr std::size_t kMaxLiveObjects = 500000;
  // Another bound than kMaxLiveObjects for this engine, for tools and tests; 0 puts the usual one
  // back.
  void setLiveObjectLimit(std::size_t limit);

  // Builds the template and places the copy at a world position and rotation.
  SceneObject* instantiate(const ObjectTemplate& tmpl, Vector3 position, Quaternion rotation,
                           SceneObject* parent = nullptr);
  SceneObject* instantiate(const ObjectTemplate& tmpl, SceneObject* parent = nullptr);

  // Destruction takes effect after this frame's updates (or after `delay` seconds of game time).
  void destroy(SceneObject* object, float delay = 0);
  void destroy(Component* component, float delay = 0);
  // Keeps a root object (and its subtree) across scene loads.
  void keepAcrossScenes(SceneObject* object);

  // Lookups over the current scene and the kept objects, in depth-first pre-order.
  SceneObject* find(const std::string& name, bool includeInactive = false) const;
  SceneObject* findWithTag(const std::string& tag) const;
  std::vector<SceneObject*> findAllWithTag(const std::string& tag) const;
  template <class T>
  T* findComponent(bool includeInactive = false) const {
    T* found = nullptr;
    visitAll(includeInactive, [&](const SceneObject& o) {
      found = o.component<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> findComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    visitAll(includeInactive, [&](const SceneObject& o) {
      for (T* t : o.componentsOf<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  template <class Fn>
  void visitAll(bool includeInactive, Fn&& fn) const {
    const std::vector<std::unique_ptr<SceneObject>>* lists[] = {&kept_, &scene_->roots_};
    for (auto* list : lists)
      for (std::size_t i = 0; i < list->size(); ++i)
        if (!(*list)[i]->visit(includeInactive, fn)) return;
  }
  const std::vector<std::unique_ptr<SceneObject>>& keptObjects() const { return kept_; }

  void addSystem(std::unique_ptr<EngineSystem> system);
  template <class T>
  T* system() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // Number of behaviours that get frame steps.
  std::size_t behaviourCount() const;

 private:
  // What scene objects and behaviours ask of their engine (SceneHost).
  Engine& engine() override { return *this; }
  void objectActivated(SceneObject& object) override;
  void objectDeactivated(SceneObject& object) override;
  void componentAttached(Component& c) override;
  void enableBehaviour(Behaviour& b) override;
  void disableBehaviour(Behaviour& b) override;
  std::vector<std::unique_ptr<SceneObject>>& rootListOf(const SceneObject& root) override;
  void attachTree(SceneObject& object) override;
  std::unique_ptr<SceneObject> detach(SceneObject& object) override;
  void addRoot(std::unique_ptr<SceneObject> root) override { scene_->roots_.push_back(std::move(root)); }
  RoutineId startRoutine(Behaviour& owner, Routine routine) override {
    return routines_.start(owner, std::move(routine));
  }
  void stopRoutine(RoutineId id) override { routines_.stop(id); }
  void stopAllRoutines(const Behaviour& owner) override { routines_.stopAll(owner); }
  bool isRoutineRunning(RoutineId id) const override { return routines_.isRunning(id); }
  void scheduleCall(Behaviour& owner, CallKey key, std::function<void()> call, double delay, double every) override {
    delayedCalls_.schedule(owner, key, std::move(call), delay, every);
  }
  void cancelCalls(const Behaviour& owner, const CallKey* key) override { delayedCalls_.cancel(owner, key); }
  bool callsPending(const Behaviour& owner, const CallKey* key) const override {
    return delayedCalls_.pending(owner, key);
  }
  // Puts a detached tree at the end of the roots or of the parent's children.
  void place(std::unique_ptr<SceneObject> tree, SceneObject* parent);
  // The object's children as they are now, to walk while steps may move them.
  static std::vector<Ref<SceneObject>> childrenOf(const SceneObject& object);

  bool mayInstantiate(const ObjectTemplate& tmpl);
  void ensureCreated(Behaviour& b);
  void runFirstFrames();
  void runFrameSteps();
  void runAfterFrameSteps();
  void processDestructions();
  void switchSceneIfDue();
  template <class T>
  void queueDestroy(T* object, float delay);
  // Runs the destroy steps of a subtree, once per object.
  void teardownTree(SceneObject& object);
  // Takes torn-down objects out of the scene and frees them.
  void freeTrees(const std::vector<Ref<SceneObject>>& doomed);
  void stopRoutinesAndCalls();
  template <class Fn>
  void stoppingTogether(Fn&& fn);
  static bool leavesWithAncestor(const SceneObject& object);
  void freeComponent(Component& c);
  template <class Fn>
  void guarded(Behaviour& b, const char* step, Fn&& fn);

  // First, so that it outlives the objects whose components are listed in it.
  EngineServices services_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Application> application_;
  Time time_;
  Scenes scenes_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::unique_ptr<SceneObject>> kept_;
  RoutineScheduler routines_;
  DelayedCalls delayedCalls_;
  Tweens tweens_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;

  std::vector<Ref<Behaviour>> behaviours_;  // creation order; dead entries compacted each frame
  std::vector<Ref<Behaviour>> awaitingFirstFrame_;
  std::vector<Ref<Object>> pendingDestroy_;
  struct Timed {
    Ref<Object> object;
    double due;
  };
  std::vector<Timed> timedDestroy_;
  // While a pass of destructions runs: the torn-down behaviours whose routines and calls stop.
  std::vector<const Behaviour*>* stopping_ = nullptr;
  std::size_t liveObjectLimit_ = kMaxLiveObjects;
  bool warnedLiveObjects_ = false;
  bool inFrame_ = false;
  bool tearingDown_ = false;
  SceneHost* previous_ = nullptr;
};

}  // namespace bw
