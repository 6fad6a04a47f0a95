#include "platform/loop/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/io/Application.h"
#include "platform/io/Log.h"
#include "platform/io/Prefs.h"
#include "platform/io/Screen.h"
#include "platform/scene/Behaviour.h"

namespace bw {

Engine::Engine()
    : scene_(std::make_unique<Scene>()),
      routines_(time_),
      delayedCalls_(time_),
      tweens_(time_),
      previous_(SceneHost::currentOrNull()) {
  screen_ = std::make_unique<Screen>();
  application_ = std::make_unique<Application>();
  setCurrent(this);
}

Engine::~Engine() {
  tearingDown_ = true;
  // Behaviours get their disable and destroy steps so that they let go of process-wide state.
  std::vector<std::unique_ptr<SceneObject>>* lists[] = {&scene_->roots_, &kept_};
  for (auto* list : lists) {
    while (!list->empty()) {
      // A destroy step may add roots behind this one; the one taken away is the one torn down.
      SceneObject* root = list->back().get();
      teardownTree(*root);
      auto it = std::find_if(list->rbegin(), list->rend(), [root](auto& r) { return r.get() == root; });
      if (it == list->rend()) continue;
      auto owned = std::move(*it);
      list->erase(std::next(it).base());
    }
  }
  systems_.clear();
  setCurrent(previous_);
}

void Engine::addSystem(std::unique_ptr<EngineSystem> system) {
  EngineSystem& added = *system;
  systems_.push_back(std::move(system));
  added.added(*this);
}

Engine& Engine::current() { return SceneHost::current().engine(); }

Engine* Engine::currentOrNull() {
  SceneHost* host = SceneHost::currentOrNull();
  return host ? &host->engine() : nullptr;
}

template <class Fn>
void Engine::guarded(Behaviour& b, const char* step, Fn&& fn) {
  // A failing step is logged and the frame goes on; exceptions not derived from std::exception
  // pass through.
  try {
    fn();
  } catch (const std::exception& e) {
    std::string type(b.typeName());
    Log::error(std::string(step) + " of " + (type.empty() ? "a behaviour" : type) + " on \"" + b.object().name() +
               "\" failed: " + e.what());
  }
}

// Input is sampled and physics stepped before the behaviours run, and drawing follows the
// after-frame steps, so a frame can show what its own input caused. Destruction comes after
// drawing and the end-of-frame routines, so an object destroyed during the frame is still in the
// tree for both.
void Engine::step(float frameTime) {
  inFrame_ = true;
  time_.advance(frameTime);
  for (auto& s : systems_) s->sampleInput(*this);
  for (auto& s : systems_) s->physicsStep(*this, time_.frameTime());
  runFirstFrames();
  runFrameSteps();
  routines_.resume(RoutineScheduler::Phase::Frame);
  delayedCalls_.run();
  tweens_.advance();
  runAfterFrameSteps();
  for (auto& s : systems_) s->draw(*this);
  routines_.resume(RoutineScheduler::Phase::EndOfFrame);
  processDestructions();
  switchSceneIfDue();
  // Done again because the creation steps of a new scene may have destroyed objects, which should
  // not last into the next frame.
  processDestructions();
  // Dead handles are dropped only here, so the walks over behaviours_ earlier in the frame can
  // rely on its indices.
  std::erase_if(behaviours_, [](const Ref<Behaviour>& b) { return b == nullptr; });
  if (Prefs* p = Prefs::active()) p->saveIfChanged();
  for (auto& s : systems_) s->frameEnded(*this);
  inFrame_ = false;
}

std::size_t Engine::behaviourCount() const {
  return static_cast<std::size_t>(
      std::count_if(behaviours_.begin(), behaviours_.end(), [](auto& b) { return b != nullptr; }));
}

void Engine::runFirstFrames() {
  // Behaviours created by a first-frame step get theirs in the same pass.
  for (std::size_t i = 0; i < awaitingFirstFrame_.size(); ++i) {
    Behaviour* b = awaitingFirstFrame_[i].get();
    if (!b || b->firstFrameDone_ || !b->isRunning()) continue;
    b->firstFrameDone_ = true;
    guarded(*b, "first frame", [&] { b->onFirstFrame(); });
  }
  // Inactive or disabled ones wait for a later frame.
  std::erase_if(awaitingFirstFrame_, [](const Ref<Behaviour>& r) {
    Behaviour* b = r.get();
    return !b || b->firstFrameDone_;
  });
}

void Engine::runFrameSteps() {
  std::size_t n = behaviours_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i].get();
    if (!b || !b->firstFrameDone_ || !b->isRunning()) continue;
    guarded(*b, "frame step", [&] { b->onFrame(); });
  }
}

void Engine::runAfterFrameSteps() {
  std::size_t n = behaviours_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i].get();
    if (!b || !b->firstFrameDone_ || !b->isRunning()) continue;
    guarded(*b, "after-frame step", [&] { b->afterFrame(); });
  }
}

void Engine::ensureCreated(Behaviour& b) {
  // What the last destroy steps make while the engine goes away is never started.
  if (b.created_ || tearingDown_) return;
  // Set before onCreate, so that a step which switches its own object off and on cannot have
  // itself created a second time.
  b.created_ = true;
  // The list keeps creation order, which is also the order of the frame steps; a behaviour made
  // inside onCreate comes after its maker.
  behaviours_.push_back(Ref<Behaviour>(&b));
  awaitingFirstFrame_.push_back(Ref<Behaviour>(&b));
  guarded(b, "creation", [&] { b.onCreate(); });
}

// enableDone_ pairs this with disableBehaviour: onDisable runs only after an onEnable, and neither
// runs twice in a row.
void Engine::enableBehaviour(Behaviour& b) {
  if (b.enableDone_ || !b.enabled_ || tearingDown_) return;
  b.enableDone_ = true;
  guarded(b, "enable", [&] { b.onEnable(); });
}

void Engine::disableBehaviour(Behaviour& b) {
  if (!b.enableDone_) return;
  b.enableDone_ = false;
  guarded(b, "disable", [&] { b.onDisable(); });
}

void Engine::componentAttached(Component& c) {
  SceneObject& o = c.object();
  // On an inactive object nothing happens yet; objectActivated does the same work once the object
  // is active in its tree.
  if (!o.isActiveInTree() || o.isDestroying()) return;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    ensureCreated(*b);
    // Asked again, because onCreate may have deactivated the object or disabled the behaviour.
    if (o.isActiveInTree() && b->enabled_) enableBehaviour(*b);
  } else {
    c.activationChanged(true);
  }
}

void Engine::objectActivated(SceneObject& object) {
  if (!object.isActiveInTree()) return;
  // Components and children added by the steps being run are activated by the call that added
  // them, so only those there at the start are walked; a child that moved away meanwhile is left out.
  const std::size_t parts = object.components_.size();
  const std::vector<Ref<SceneObject>> children = childrenOf(object);
  for (std::size_t i = 0; i < parts && i < object.components_.size(); ++i) {
    // A step may switch the object off halfway; going on would then enable behaviours of an
    // inactive object.
    if (!object.isActiveInTree()) return;
    Component* c = object.components_[i].get();
    if (c->destroying_) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
      ensureCreated(*b);
      if (object.isActiveInTree() && b->enabled_) enableBehaviour(*b);
    } else {
      c->activationChanged(true);
    }
  }
  for (const Ref<SceneObject>& r : children) {
    SceneObject* child = r.get();
    if (child && child->parent_ == &object && child->ownActive_) objectActivated(*child);
  }
}

void Engine::objectDeactivated(SceneObject& object) {
  const std::size_t parts = object.components_.size();
  const std::vector<Ref<SceneObject>> children = childrenOf(object);
  for (std::size_t i = 0; i < parts && i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
      disableBehaviour(*b);
      // Routines end with deactivation, but delayed calls are not cancelled here and can still
      // come due while the object is inactive.
      routines_.stopAll(*b);
    } else {
      c->activationChanged(false);
    }
  }
  for (const Ref<SceneObject>& r : children) {
    SceneObject* child = r.get();
    if (child && child->parent_ == &object && child->ownActive_) objectDeactivated(*child);
  }
}

// Handles instead of plain pointers, so a child freed by a step during the walk reads as null.
std::vector<Ref<SceneObject>> Engine::childrenOf(const SceneObject& object) {
  std::vector<Ref<SceneObject>> out;
  if (object.children_.empty()) return out;
  out.reserve(object.children_.size());
  for (auto& c : object.children_) out.emplace_back(c.get());
  return out;
}

void Engine::attachTree(SceneObject& object) {
  object.engine_ = this;
  object.host_ = this;
  for (auto& c : object.children_) attachTree(*c);
}

std::vector<std::unique_ptr<SceneObject>>& Engine::rootListOf(const SceneObject& root) {
  // The flag decides which list owns a root, so the flag and the list must change together.
  return root.keepAcrossScenes_ ? kept_ : scene_->roots_;
}

std::unique_ptr<SceneObject> Engine::detach(SceneObject& object) {
  auto& list = object.parent_ ? object.parent_->children_ : rootListOf(object);
  auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == &object; });
  if (it == list.end()) return nullptr;
  auto owned = std::move(*it);
  list.erase(it);
  owned->setParentLink(nullptr);
  return owned;
}

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
  return adopt(std::make_unique<SceneObject>(std::move(name)), parent);
}

void Engine::place(std::unique_ptr<SceneObject> tree, SceneObject* parent) {
  if (parent) {
    tree->setParentLink(parent);
    parent->children_.push_back(std::move(tree));
  } else {
    scene_->roots_.push_back(std::move(tree));
  }
}

SceneObject& Engine::adopt(std::unique_ptr<SceneObject> tree, SceneObject* parent) {
  SceneObject& ref = *tree;
  place(std::move(tree), parent);
  // The engine pointer is set on the whole tree before the first behaviour step, which may already
  // need it.
  attachTree(ref);
  if (ref.isActiveInTree()) objectActivated(ref);
  return ref;
}

// False, with one warning until the count is well below the bound again, when no more objects may
// be made.
bool Engine::mayInstantiate(const ObjectTemplate& tmpl) {
  const std::size_t live = Object::liveCount();
  if (live < liveObjectLimit_) {
    if (live < liveObjectLimit_ / 2) warnedLiveObjects_ = false;
    return true;
  }
  if (!warnedLiveObjects_)
    Log::warning("Template \"" + tmpl.name() + "\" and more are not instantiated: " + std::to_string(live) +
                 " objects and components live, the most the game makes at once");
  warnedLiveObjects_ = true;
  return false;
}

void Engine::setLiveObjectLimit(std::size_t limit) { liveObjectLimit_ = limit > 0 ? limit : kMaxLiveObjects; }

SceneObject* Engine::instantiate(const ObjectTemplate& tmpl, SceneObject* parent) {
  if (!mayInstantiate(tmpl)) return nullptr;
  auto tree = tmpl.build();
  if (!tree) {
    Log::warning("Template \"" + tmpl.name() + "\" could not be built");
    return nullptr;
  }
  return &adopt(std::move(tree), parent);
}

SceneObject* Engine::instantiate(const ObjectTemplate& tmpl, Vector3 position, Quaternion rotation,
                                 SceneObject* parent) {
  if (!mayInstantiate(tmpl)) return nullptr;
  auto tree = tmpl.build();
  if (!tree) {
    Log::warning("Template \"" + tmpl.name() + "\" could not be built");
    return nullptr;
  }
  SceneObject& ref = *tree;
  // Placed before its behaviours are created, so their creation step sees the final position.
  place(std::move(tree), parent);
  ref.transform().setPosition(position);
  ref.transform().setRotation(rotation);
  attachTree(ref);
  if (ref.isActiveInTree()) objectActivated(ref);
  return &ref;
}

template <class T>
void Engine::queueDestroy(T* object, float delay) {
  if (!object || object->destroying_ || tearingDown_) return;
  // A timed request does not mark the object, so an earlier destroy still works: asked at time 10
  // with delay 2 it is due at 12, yet a plain destroy at 11 goes ahead.
  if (delay > 0) {
    timedDestroy_.push_back({Ref<Object>(object), time_.time() + delay});
    return;
  }
  object->destroying_ = true;
  pendingDestroy_.push_back(Ref<Object>(object));
}

void Engine::destroy(SceneObject* object, float delay) { queueDestroy(object, delay); }
void Engine::destroy(Component* component, float delay) { queueDestroy(component, delay); }

void Engine::keepAcrossScenes(SceneObject* object) {
  if (!object || object->keepAcrossScenes_) return;
  if (object->parent_) {
    Log::warning("Only root objects can be kept across scenes: \"" + object->name() + "\"");
    return;
  }
  // Detached before the flag is set, because rootListOf looks at the flag and would search kept_
  // instead of the scene's roots.
  auto owned = detach(*object);
  if (!owned) return;
  object->keepAcrossScenes_ = true;
  kept_.push_back(std::move(owned));
}

void Engine::teardownTree(SceneObject& object) {
  // Children come first, even when this object is already torn down, so that children added since
  // then still get their steps. The size is read each time because a step can add more.
  for (std::size_t i = 0; i < object.children_.size(); ++i) teardownTree(*object.children_[i]);
  // An object torn down earlier in the same pass of destructions is still in the tree until the
  // pass frees it; its destroy steps have run and must not run twice.
  if (object.tornDown_) return;
  object.tornDown_ = true;
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    c->destroying_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
      disableBehaviour(*b);
      if (b->created_) guarded(*b, "destroy", [&] { b->onDestroy(); });
      // Inside stoppingTogether the behaviour is only noted down; outside it, its routines and
      // calls are stopped at once.
      if (stopping_) {
        stopping_->push_back(b);
      } else {
        routines_.stopAll(*b);
        delayedCalls_.cancel(*b, nullptr);
      }
    } else {
      c->activationChanged(false);
    }
  }
}

// Routines and delayed calls of the behaviours torn down meanwhile are stopped together, in one
// walk over each list instead of one per behaviour; no routine or call runs before they are.
template <class Fn>
void Engine::stoppingTogether(Fn&& fn) {
  std::vector<const Behaviour*> stopping;
  stopping_ = &stopping;
  // Done in a destructor, so the stop happens and stopping_ is reset even if fn throws.
  struct Done {
    Engine& engine;
    ~Done() {
      engine.stopRoutinesAndCalls();
      engine.stopping_ = nullptr;
    }
  } done{*this};
  fn();
}

void Engine::stopRoutinesAndCalls() {
  if (!stopping_ || stopping_->empty()) return;
  routines_.stopAll(*stopping_);
  delayedCalls_.cancelAll(*stopping_);
  // Emptied so that the next batch of the same pass does not start with pointers to behaviours
  // this one frees.
  stopping_->clear();
}

void Engine::freeTrees(const std::vector<Ref<SceneObject>>& doomed) {
  // Children added to a torn-down object by a later destroy step get their own destroy steps.
  for (const Ref<SceneObject>& r : doomed)
    if (SceneObject* o = r.get()) teardownTree(*o);
  // Before anything is freed, while no new behaviour can have taken a freed one's address.
  stopRoutinesAndCalls();
  // All marks are set before a list is chosen, since leavesWithAncestor must see a marked ancestor
  // wherever it stands in doomed.
  for (const Ref<SceneObject>& r : doomed)
    if (SceneObject* o = r.get()) o->leaving_ = true;
  // Each list that loses members is compacted once, keeping the order of those that stay: taking
  // siblings out one by one would move the rest of the list each time.
  std::vector<std::vector<std::unique_ptr<SceneObject>>*> lists;
  for (const Ref<SceneObject>& r : doomed) {
    SceneObject* o = r.get();
    if (!o || !o->leaving_ || leavesWithAncestor(*o)) continue;
    auto& list = o->parent_ ? o->parent_->children_ : rootListOf(*o);
    if (std::find(lists.rbegin(), lists.rend(), &list) == lists.rend()) lists.push_back(&list);
  }
  // Holds the leaving trees until the lists are whole again; they are freed when the function
  // returns.
  std::vector<std::unique_ptr<SceneObject>> gone;
  for (auto* list : lists) {
    // With A, B, C, D in the list and B and D leaving, A goes to 0, C to 1, and resize(2) drops
    // the emptied slots.
    std::size_t kept = 0;
    for (auto& entry : *list) {
      if (entry->leaving_) {
        entry->setParentLink(nullptr);
        gone.push_back(std::move(entry));
      } else {
        (*list)[kept++] = std::move(entry);
      }
    }
    list->resize(kept);
  }
}

bool Engine::leavesWithAncestor(const SceneObject& object) {
  for (const SceneObject* p = object.parent_; p; p = p->parent_)
    if (p->leaving_) return true;
  return false;
}

void Engine::freeComponent(Component& c) {
  SceneObject& o = c.object();
  // Its object was torn down in this pass: the component's steps have run and it goes with it.
  if (o.tornDown_) return;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    disableBehaviour(*b);
    if (b->created_) guarded(*b, "destroy", [&] { b->onDestroy(); });
    // Stopped at once, not noted for later, since the component is freed a few lines down.
    routines_.stopAll(*b);
    delayedCalls_.cancel(*b, nullptr);
  } else {
    c.activationChanged(false);
  }
  // Searched for only now, because onDestroy may have added components and moved the vector's
  // contents.
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
  if (it != o.components_.end()) o.components_.erase(it);
}

void Engine::processDestructions() {
  for (auto& t : timedDestroy_) {
    if (t.object == nullptr || time_.time() < t.due - 1e-9) continue;
    Object* o = t.object.get();
    t.object = nullptr;
    if (auto* so = dynamic_cast<SceneObject*>(o)) {
      destroy(so);
    } else if (auto* c = dynamic_cast<Component*>(o)) {
      destroy(c);
    }
  }
  std::erase_if(timedDestroy_, [](const Timed& t) { return t.object == nullptr; });

  std::vector<Ref<SceneObject>> doomed;
  stoppingTogether([&] {
    // Destroy steps can ask for more destructions, so this runs until the queue stays empty. Each
    // batch is moved out first, because those steps append to pendingDestroy_ during the walk.
    while (!pendingDestroy_.empty()) {
      auto batch = std::move(pendingDestroy_);
      pendingDestroy_.clear();
      doomed.clear();
      for (auto& r : batch) {
        Object* o = r.get();
        if (!o) continue;  // already gone with an ancestor
        if (auto* so = dynamic_cast<SceneObject*>(o)) {
          teardownTree(*so);
          doomed.emplace_back(so);
        } else if (auto* c = dynamic_cast<Component*>(o)) {
          freeComponent(*c);
        }
      }
      freeTrees(doomed);
    }
  });
}

void Engine::switchSceneIfDue() {
  auto& pending = scenes_.pending_;
  if (!pending) return;
  if (!Scenes::atHand(pending->name)) return;
  if (pending->operation) {
    if (!pending->ready) {
      float p = pending->source->prepare();
      pending->operation->progress = std::clamp(p, 0.f, 1.f) * 0.9f;
      pending->ready = p >= 1.f;
    }
    if (!pending->ready) return;
    if (pending->source->problem().empty() && !pending->operation->allowActivation) return;
  } else {
    pending->source->prepareAll();
  }
  auto request = std::move(pending);
  if (std::string problem = request->source->problem(); !problem.empty()) {
    // An asynchronous load's caller hears of it through the operation, and says what it does then.
    if (request->operation) {
      request->operation->failed = std::move(problem);
    } else {
      Log::warning("The scene \"" + request->name + "\" cannot be opened: " + problem + "; \"" + scenes_.currentName_ +
                   "\" stays");
    }
    return;
  }
  auto roots = request->source->build();

  auto old = std::move(scene_->roots_);
  scene_->roots_.clear();
  stoppingTogether([&] {
    for (auto& r : old) teardownTree(*r);
  });
  old.clear();
  // Whatever the old scene's destroy steps asked to destroy in it is gone already.
  std::erase_if(pendingDestroy_, [](const Ref<Object>& r) { return r == nullptr; });

  scene_ = std::make_unique<Scene>(request->name, scenes_.indexOf(request->name));
  scenes_.currentName_ = request->name;
  time_.sceneLoaded();
  // Every root is in the scene before any of them is created, so that what a behaviour looks up
  // on creation or enable finds the whole scene, whatever the order of the scene's file; then the
  // roots are created in that order.
  std::vector<Ref<SceneObject>> placed;
  placed.reserve(roots.size());
  for (auto& r : roots) {
    if (!r) continue;
    SceneObject& root = *r;
    place(std::move(r), nullptr);
    attachTree(root);
    placed.emplace_back(&root);
  }
  for (const Ref<SceneObject>& r : placed)
    if (SceneObject* root = r.get(); root && root->parent_ == nullptr && root->isActiveInTree()) objectActivated(*root);
  if (request->operation) {
    request->operation->progress = 1.f;
    request->operation->done = true;
  }
}

SceneObject* Engine::find(const std::string& name, bool includeInactive) const {
  SceneObject* found = nullptr;
  visitAll(includeInactive, [&](const SceneObject& o) {
    if (o.name() == name) found = const_cast<SceneObject*>(&o);
    // False ends the walk at the first match; findAllWithTag returns true instead, to see the rest
    // as well.
    return found == nullptr;
  });
  return found;
}

SceneObject* Engine::findWithTag(const std::string& tag) const {
  SceneObject* found = nullptr;
  visitAll(false, [&](const SceneObject& o) {
    if (o.tag() == tag) found = const_cast<SceneObject*>(&o);
    return found == nullptr;
  });
  return found;
}

std::vector<SceneObject*> Engine::findAllWithTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  visitAll(false, [&](const SceneObject& o) {
    if (o.tag() == tag) out.push_back(const_cast<SceneObject*>(&o));
    return true;
  });
  return out;
}

}  // namespace bw
