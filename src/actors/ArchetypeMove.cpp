#include "actors/ArchetypeMove.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "actors/Hero.h"
#include "actors/JuiceDrop.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/ScoreEvent.h"
#include "core/SoundEvent.h"
#include "core/Utilities.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Device.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiLayout.h"

namespace bw {

namespace {

// Viewport edges of the visibility rules. An actor counts as in view (for starting and letting
// go) once it is below a little over the top edge; it is thrown away once it is 5% of the width
// beyond a side or a whole screen height below the bottom.
constexpr float kEnterTop = 1.04f;
constexpr float kLeaveLeft = -0.05f;
constexpr float kLeaveRight = 1.05f;
constexpr float kLeaveBottom = -1.f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr const char* kJuiceTemplate = "SpellObject";

bool OnScreenAxis(ArchetypeMove::Dirs d) {
  switch (d) {
    case ArchetypeMove::Dirs::Left:
    case ArchetypeMove::Dirs::Right:
    case ArchetypeMove::Dirs::Up:
    case ArchetypeMove::Dirs::Down:
      return true;
  }
  return false;
}

// Whether the object with its active descendants holds more than one moving actor. Stops at the
// second one found: this is asked every frame of an actor that carries others.
bool CarriesOtherActors(const SceneObject& self) {
  int actors = 0;
  self.visit(false, [&](const SceneObject& o) {
    for (const auto& c : o.components())
      if (!c->isDestroying() && dynamic_cast<const ArchetypeMove*>(c.get())) ++actors;
    return actors < 2;
  });
  return actors > 1;
}

Vector3 WorldPosition(const Transform& t) { return t.object().parent() ? t.position() : t.localPosition(); }

// A straight move from `from` at `speed` world units per second along the direction, for one frame
// of at most a second however long the frame was. False for a direction that is none of the four.
bool StepStraight(Transform* t, Vector3 from, ArchetypeMove::Dirs direction, float speed, float frameTime) {
  if (!OnScreenAxis(direction)) {
    Log::error("Unknown movement direction.");
    return false;
  }
  if (speed <= 0 || !t) return true;
  const float travel = speed * std::clamp(frameTime, 0.f, 1.f);
  Vector3 to = from;
  switch (direction) {
    case ArchetypeMove::Dirs::Left:
      to.x -= travel;
      break;
    case ArchetypeMove::Dirs::Right:
      to.x += travel;
      break;
    case ArchetypeMove::Dirs::Up:
      to.y += travel;
      break;
    case ArchetypeMove::Dirs::Down:
      to.y -= travel;
      break;
  }
  if (t->object().parent()) {
    t->setPosition(to);
  } else {
    t->setLocalPosition(to);
  }
  return true;
}

// Normalised linear blend of two rotations, the short way round.
Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
  if (Quaternion::dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

}  // namespace

void ArchetypeMove::onCreate() {
  SceneObject& self = object();
  if (SceneObject* hero = engine().findWithTag("Player")) {
    _player = Ref<SceneObject>(hero);
    _playerScript = hero->component<Hero>();
  }
  MainCamera = Camera::mainCamera();
  AnimationDuration = 10.f / AnimationDuration;
  _movingTransform = Ref<SceneObject>(&self);
  _targetAnimSpeed = AnimationDuration * AnimationUpwardSpeed;
  _startingRotation = transform().rotation();
  if (SceneObject* parent = self.parent()) _parentMove = parent->component<ArchetypeMove>();

  if (self.layer() == kBackgroundLayer) {
    SceneObject* found = nullptr;
    self.visit(false, [&](const SceneObject& o) {
      if (o.rect()) found = const_cast<SceneObject*>(&o);
      return found == nullptr;
    });
    _bgRectTransform = Ref<SceneObject>(found);
    if (!found)
      Log::warning("The background actor \"" + self.name() +
                   "\" has no UI rectangle; it is never held at the top of the screen");
  }

  Vector3 p = transform().position();
  p.z = Utilities::GetZPosition(self);
  transform().setPosition(p);
}

void ArchetypeMove::onFirstFrame() { SetupWaypoints(); }

Camera* ArchetypeMove::ViewCamera() {
  if (Camera* camera = MainCamera.get()) return camera;
  MainCamera = Camera::mainCamera();
  if (MainCamera == nullptr && !_cameraWarned) {
    Log::warning("The actor \"" + object().name() + "\" finds no main camera; it cannot tell when it is in view");
    _cameraWarned = true;
  }
  return MainCamera.get();
}

void ArchetypeMove::onFrame() {
  SceneObject* moving = _movingTransform.get();
  if (!moving) return;
  if (GameConfig::GamePaused || GameConfig::GameOver) return;
  Camera* camera = ViewCamera();
  if (!camera) return;

  SceneObject& self = object();
  const float dt = engine().time().frameTime();
  Transform& movingTransform = moving->transform();
  const Vector3 at = WorldPosition(movingTransform);
  const bool background = self.layer() == kBackgroundLayer;

  // A plain actor (no path, no actors below it) may be thrown away once it has been seen. Actors
  // carrying others stay: their passengers still need them.
  if (DontAutoDestroy && !_hasWaypoints && IsInView) {
    if (!CarriesOtherActors(self)) DontAutoDestroy = false;
  }

  // Where the actor is on screen matters only while something still waits for the view: being
  // thrown away off screen, a path or a move that starts in view, a parent to leave, a background
  // to hold still. Most actors in a level are past all of these.
  const bool watchesView = background || !DontAutoDestroy || AnimateOnlyInCamera ||
                           (!MoveEnabled && MoveOnceInCamera) || (LeaveParentInCamera && moving->parent());
  const Vector3 v = watchesView ? camera->worldToViewport(at) : Vector3{0.5f, 0.5f, 0};

  if (!background && !DontAutoDestroy && (v.x < kLeaveLeft || v.x > kLeaveRight || v.y < kLeaveBottom)) {
    // Taken away at the end of the frame; the rest of this step still runs.
    engine().destroy(&self);
  }

  if (_queueAnimation && (IsInView || !AnimateOnlyInCamera)) {
    Animate();
    _queueAnimation = false;
  }

  if (!watchesView) {
    // Nothing below reads the view.
  } else if (v.y < kEnterTop) {
    if (AnimateOnlyInCamera) {
      AnimateOnlyInCamera = false;
      Animate();
    }
    if (!MoveEnabled && MoveOnceInCamera) {
      bool due = true;
      if (MoveDelay != 0) {
        _moveWaitingTime += dt;
        due = _moveWaitingTime >= MoveDelay;
      }
      if (due) {
        if (LeaveParentInCamera) {
          moving->setParent(nullptr, true);
        } else {
          MoveEnabled = true;
          if (MoveDelay != 0) _moveWaitingTime = 0;
        }
      }
    } else if (LeaveParentInCamera && moving->parent()) {
      moving->setParent(nullptr, true);
    }
  } else if (background) {
    // A background still above the view stops for good once the top edge of its picture shows.
    if (SceneObject* rect = _bgRectTransform.get()) {
      const Vector3 topLeft = UiLayout::worldCorners(*rect)[1];
      if (camera->worldToViewport(topLeft).y < 1.f) return;
    }
  }

  // Letting go of a parent keeps the world position, so the one read above still holds; a path's
  // tween has not moved the actor yet this frame.
  if (!StepStraight(&movingTransform, at, MovementDir, MoveEnabled ? MoveSpeed : 0, dt)) return;

  if (!_waypoints.empty() && RotateOnWaypoints) TurnAlongPath();
}

bool ArchetypeMove::MoveStraight(float frameTime) {
  const float speed = MoveEnabled ? MoveSpeed : 0;
  if (!OnScreenAxis(MovementDir) || speed <= 0) return StepStraight(nullptr, {}, MovementDir, speed, frameTime);
  Transform& t = _movingTransform->transform();
  return StepStraight(&t, WorldPosition(t), MovementDir, speed, frameTime);
}

void ArchetypeMove::DestroyObject() {
  // A plain reference test: a local parent that is already gone still counts as made.
  if (_localParentMade) {
    if (SceneObject* parent = _localParent.get()) engine().destroy(parent);
    return;
  }
  engine().destroy(&object());
}

bool ArchetypeMove::HasWaypoints() const {
  int count = 0;
  for (const auto& child : object().children()) {
    if (!child->isActiveInTree()) continue;
    if (child->hasTag("Waypoint")) ++count;
    if (child->hasTag("WaypointsPattern")) count += int(child->childCount());
  }
  return count > 0;
}

void ArchetypeMove::onOverlapBegin(Collider& other) {
  Hero* heroScript = _playerScript.get();
  if (!heroScript) return;
  SceneObject& self = object();
  SceneObject& touched = other.object();

  if (touched.hasTag("Player")) {
    if (heroScript->LifeLossRunning) return;
    Hero* hero = touched.component<Hero>();
    if (!hero) hero = heroScript;
    if (!KillsPlayer || GameConfig::GameOver) {
      Bump(*hero);
    } else if (hero->WonGame || hero->PoweredUp()) {
      // The power-up takes the hit; after a win the contact is only a bump.
      if (hero->PoweredUp()) {
        hero->Killed = false;
        hero->BeginPlayerHit(false, "");
      }
      Bump(*hero);
    } else {
      hero->Killed = true;
      hero->BeginPlayerHit(true, self.name());
    }
  }

  if (!PlayerCanKill || !touched.hasTag("Bubble") || self.hasTag("Boss")) return;
  // An actor on its way out has already paid its points; the bubble flies on.
  if (self.isDestroying() || !IsLiveBubble(touched)) return;
  _bubblesHit += heroScript->Strength;
  engine().destroy(&touched);
  const auto& pops = heroScript->BubblePopSounds;
  // Two pop sounds take turns at random; a hero with only one always plays it.
  if (!pops.empty()) {
    const int pick = Random::range(0, int(std::min<std::size_t>(pops.size(), 2)));
    Events::instance().Raise(SoundEvent::WithClip(pops[std::size_t(pick)], SoundEvent::SoundType::SFX, false));
  }
  if (_bubblesHit >= HitPoints) {
    DestroyObject();
    Events::instance().Raise(ScoreEvent(pointsWorth));
  }
}

bool ArchetypeMove::IsLiveBubble(const SceneObject& other) { return other.hasTag("Bubble") && !other.isDestroying(); }

void ArchetypeMove::Bump(Hero& hero) {
  Device::vibrate();
  Events::instance().Raise(SoundEvent::WithClip(hero.ObstacleSound, SoundEvent::SoundType::SFX, false));
}

void ArchetypeMove::SpawnSpellComponent() {
  Spells spell = SpellGiven;
  if (SpellRandom || spell == Spells::None)
    spell = Random::range(0, 2) == 0 ? Spells::SpeedShoot : Spells::ScatterShoot;
  _powerUpGiven = spell;
  ObjectTemplate juiceTemplate = engine().resources().loadTemplate(kJuiceTemplate);
  if (!juiceTemplate) return;
  const Vector3 here = transform().position();
  SceneObject* juice = engine().instantiate(juiceTemplate, here, Quaternion::identity());
  if (!juice) return;
  if (SceneObject* level = engine().findWithTag("Parent")) {
    juice->setParent(level, true);
  } else if (!_levelWarned) {
    Log::warning("The actor \"" + object().name() + "\" finds no object tagged \"Parent\"; its spell juice stays put");
    _levelWarned = true;
  }
  JuiceDrop* pickup = juice->component<JuiceDrop>();
  if (!pickup) {
    Log::warning(std::string("The template \"") + kJuiceTemplate + "\" has no ArchetypeSpellJuice");
    return;
  }
  pickup->Type(_powerUpGiven);
  pickup->StartMovement(here);
}

void ArchetypeMove::onDestroy() {
  if (SceneObject* parent = _localParent.get(); parent && !parent->isDestroying()) engine().destroy(parent);
}

void ArchetypeMove::SetupWaypoints() {
  SceneObject& self = object();
  _waypoints.clear();

  // Waypoints directly under the actor and those grouped under a pattern, in child order; a
  // pattern itself counts too, should it be tagged as a waypoint as well.
  std::vector<SceneObject*> candidates;
  for (const auto& child : self.children()) {
    if (child->hasTag("WaypointsPattern") && child->isActiveInTree())
      for (const auto& grandchild : child->children()) candidates.push_back(grandchild.get());
    candidates.push_back(child.get());
  }
  std::vector<SceneObject*> found;
  for (SceneObject* c : candidates)
    if (c->hasTag("Waypoint") && c->isActiveInTree()) found.push_back(c);
  // A plain actor keeps its own transform; no holder is made just to be thrown away again.
  if (found.empty()) return;

  SceneObject& holder = engine().createObject("Waypoints");
  _waypointsParent = Ref<SceneObject>(&holder);
  for (SceneObject* w : found) {
    w->setParent(&holder, true);
    _waypoints.emplace_back(w);
  }

  SceneObject& local = engine().createObject("Parent-" + self.name());
  _localParent = Ref<SceneObject>(&local);
  _localParentMade = true;
  local.transform().setPosition(transform().position());
  _movingTransform = _localParent;

  if (SceneObject* parent = self.parent()) {
    local.setParent(parent, true);
    if (ArchetypeMove* parentMove = _parentMove.get()) {
      MovementDir = parentMove->MovementDir;
      if (UseParentSpeed) MoveSpeed = parentMove->MoveSpeed;
    }
  }
  holder.setParent(&local, true);
  self.setParent(&local, true);
  Vector3 p = transform().localPosition();
  p.y = 0;
  transform().setLocalPosition(p);

  _waypointPositions = _waypoints;
  _hasWaypoints = !_waypoints.empty();

  if (!AnimateOnlyInCamera) Animate();
}

void ArchetypeMove::Animate() {
  if (!_hasWaypoints || IsDestroyed) return;
  if (GameConfig::GamePaused) {
    _queueAnimation = true;
    return;
  }
  const Vector3 upInActor = transform().rotation().inverse() * Vector3::up();
  _targetAnimSpeed = AnimationDuration * (upInActor.y < 0 ? AnimationDownwardSpeed : AnimationUpwardSpeed);
  if (_nextPoint < 0 || _nextPoint >= int(_waypointPositions.size())) return;
  SceneObject* waypoint = _waypointPositions[std::size_t(_nextPoint)].get();
  if (!waypoint) return;
  // A path set to no speed stands where it is rather than taking forever (or no time at all) to
  // reach a waypoint it never gets closer to.
  if (!(_targetAnimSpeed > 0)) return;

  _lastPoint = transform().position();
  _toPoint = waypoint->transform().position();
  _pathStarted = true;
  Tween::moveTo(object(), {.to = _toPoint,
                           .time = Vector3::distance(_toPoint, _lastPoint) / _targetAnimSpeed,
                           .ease = Ease::Linear,
                           .onComplete = TweenCallback::bind(this, &ArchetypeMove::Complete)});
}

void ArchetypeMove::Complete() {
  if (AnimateOnlyInCamera) return;
  if (_reverseAnim) {
    if (_nextPoint < 1) {
      _reverseAnim = false;
      ++_nextPoint;
    } else {
      --_nextPoint;
    }
    Animate();
    return;
  }
  const int last = int(_waypointPositions.size()) - 1;
  if (_nextPoint < last) {
    ++_nextPoint;
    Animate();
    return;
  }
  switch (AnimationType) {
    case AnimType::Once:
      if (DestroyOnEnd) DestroyObject();
      break;
    case AnimType::PingPong:
      if (_waypointPositions.size() > 1) {
        _reverseAnim = true;
        --_nextPoint;
      }
      break;
    case AnimType::LoopFromStart:
      _nextPoint = 0;
      if (SceneObject* first = _waypointPositions.front().get()) {
        transform().setPosition(first->transform().position());
        transform().setRotation(_startingRotation);
      }
      break;
  }
  Animate();
}

void ArchetypeMove::TurnAlongPath() {
  // Until the first move there is no segment: facing the unset points would turn the actor toward
  // the world's origin.
  if (!_pathStarted) return;
  const float dt = engine().time().frameTime();
  _lerpPoint = Vector3::lerp(_lastPoint, _toPoint, std::min(dt, 1.f));
  const Vector3 d = _lerpPoint - transform().position();
  const float angle = -std::atan2(d.x, d.y) * kDegreesPerRadian;
  transform().setRotation(
      Nlerp(transform().rotation(), Quaternion::angleAxis(angle, Vector3::forward()), std::min(2 * dt, 1.f)));
}

BW_COMPONENT(ArchetypeMove) {
  d.base<Behaviour>();
  d.enumValues<ArchetypeMove::Dirs>({{"Left", ArchetypeMove::Dirs::Left},
                                     {"Right", ArchetypeMove::Dirs::Right},
                                     {"Up", ArchetypeMove::Dirs::Up},
                                     {"Down", ArchetypeMove::Dirs::Down}});
  d.enumValues<ArchetypeMove::AnimType>({{"Once", ArchetypeMove::AnimType::Once},
                                         {"LoopFromStart", ArchetypeMove::AnimType::LoopFromStart},
                                         {"PingPong", ArchetypeMove::AnimType::PingPong}});
  d.field("pointsWorth", &ArchetypeMove::pointsWorth).range(0, 1000000);
  d.field("DontAutoDestroy", &ArchetypeMove::DontAutoDestroy);
  d.field("MoveEnabled", &ArchetypeMove::MoveEnabled);
  d.field("AnimateOnlyInCamera", &ArchetypeMove::AnimateOnlyInCamera);
  d.field("KillsPlayer", &ArchetypeMove::KillsPlayer);
  d.field("SpellRandom", &ArchetypeMove::SpellRandom);
  d.field("PlayerCanKill", &ArchetypeMove::PlayerCanKill);
  d.field("MoveOnceInCamera", &ArchetypeMove::MoveOnceInCamera);
  d.field("LeaveParentInCamera", &ArchetypeMove::LeaveParentInCamera);
  d.field("DestroyOnEnd", &ArchetypeMove::DestroyOnEnd);
  d.field("UseParentSpeed", &ArchetypeMove::UseParentSpeed);
  d.field("RotateOnWaypoints", &ArchetypeMove::RotateOnWaypoints);
  d.field("HitPoints", &ArchetypeMove::HitPoints).range(0, 1000000);
  d.field("MoveSpeed", &ArchetypeMove::MoveSpeed).range(0, 1000);
  d.field("MoveDelay", &ArchetypeMove::MoveDelay).range(0, 3600);
  d.field("AnimationDuration", &ArchetypeMove::AnimationDuration).range(0, 3600);
  d.field("AnimationUpwardSpeed", &ArchetypeMove::AnimationUpwardSpeed).range(0, 1000);
  d.field("AnimationDownwardSpeed", &ArchetypeMove::AnimationDownwardSpeed).range(0, 1000);
  d.field("SpellGiven", &ArchetypeMove::SpellGiven);
  d.field("MovementDir", &ArchetypeMove::MovementDir);
  d.field("AnimationType", &ArchetypeMove::AnimationType);
  d.field("IsInView", &ArchetypeMove::IsInView);
  d.field("IsDestroyed", &ArchetypeMove::IsDestroyed);
  d.op("DestroyObject", &ArchetypeMove::DestroyObject);
  d.op("AddWaypoint", &ArchetypeMove::AddWaypoint);
}

}  // namespace bw
