#include "gameplay/ArchetypePlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/GameEndEvent.h"
#include "core/ScoreEvent.h"
#include "core/SpellEvent.h"
#include "core/Utilities.h"
#include "gameplay/ArchetypeProjectile.h"
#include "platform/audio/AudioClip.h"
#include "platform/input/Input.h"
#include "platform/content/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "spells/PowerUpUnderlay.h"

namespace bw {

namespace {

constexpr const char* kUnderlayTemplate = "PowerUpUnderlay";
constexpr const char* kGameManagerType = "GameManager";

}  // namespace

Vector3 ArchetypePlayer::SmoothFollow(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                                      float frameTime) {
  if (frameTime <= 0) return current;
  // A spring with damping ratio 1 and natural frequency 2 / smoothTime, stepped exactly except for
  // exp(-x), which this polynomial matches closely for the small x of a frame.
  const float omega = 2.f / std::max(smoothTime, 1e-4f);
  const float x = omega * frameTime;
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vector3 change = current - target;
  const Vector3 temp = (velocity + change * omega) * frameTime;
  velocity = (velocity - temp * omega) * decay;
  Vector3 next = target + (change + temp) * decay;
  // The approximation may carry the point past the target; it stops there instead.
  if (Vector3::dot(target - current, next - target) > 0) {
    next = target;
    velocity = Vector3::zero();
  }
  return next;
}

void ArchetypePlayer::onCreate() {
  _mainCamera = Camera::mainCamera();
  AddListeners();
  _bubbleScale = kBubbleDefaultScale;
  _bubbleDefault = kBubbleDefaultScale;

  Transform& t = transform();
  Vector3 p = t.position();
  p.z = kHeroZ;
  t.setPosition(p);

  Strength = BubbleInitialStrength;
  _playerAnimator = object().getComponent<Animator>();
  _sprite = object().getComponent<SpriteRenderer>();

  if (ObjectTemplate rings = Resources::loadTemplate(kUnderlayTemplate)) {
    if (SceneObject* underlay = engine().instantiate(rings, Vector3::zero(), Quaternion::identity())) {
      underlay->setParent(&object());
      underlay->transform().setLocalPosition(Vector3::zero());
      _underlay = underlay->getComponent<PowerUpUnderlay>();
      if (_underlay == nullptr)
        Log::warning(std::string("The template \"") + kUnderlayTemplate + "\" has no PowerUpUnderlay");
    }
  }

  if (Camera* camera = _mainCamera.get()) {
    if (const ComponentType* type = ComponentTypes::find(kGameManagerType))
      _gameManager = dynamic_cast<Behaviour*>(type->findOn(camera->object()));
  }
}

void ArchetypePlayer::onEnable() { AddListeners(); }

void ArchetypePlayer::onDisable() { RemoveListeners(); }

void ArchetypePlayer::onDestroy() { RemoveListeners(); }

void ArchetypePlayer::AddListeners() {
  Events& bus = Events::instance();
  bus.AddListener<&ArchetypePlayer::OnDeathEvent>(this);
  bus.AddListener<&ArchetypePlayer::OnSpellEvent>(this);
  bus.AddListener<&ArchetypePlayer::OnScoreEvent>(this);
}

void ArchetypePlayer::RemoveListeners() {
  Events& bus = Events::instance();
  bus.RemoveListener<&ArchetypePlayer::OnDeathEvent>(this);
  bus.RemoveListener<&ArchetypePlayer::OnSpellEvent>(this);
  bus.RemoveListener<&ArchetypePlayer::OnScoreEvent>(this);
}

Camera* ArchetypePlayer::MainCamera() {
  if (Camera* camera = _mainCamera.get()) return camera;
  // The camera may have come into the scene after the hero, or been replaced.
  _mainCamera = Camera::mainCamera();
  if (_mainCamera == nullptr && !_cameraWarned) {
    Log::warning("The hero \"" + object().name() + "\" finds no main camera; it cannot follow the finger");
    _cameraWarned = true;
  }
  return _mainCamera.get();
}

void ArchetypePlayer::onFrame() {
  if (Killed || GameConfig::GameOver) return;
  if (GameConfig::SlowMo || GameConfig::GamePaused) {
    if (GameConfig::GamePaused)
      if (Animator* animator = _playerAnimator.get()) animator->speed = 0;
    return;
  }
  if (Animator* animator = _playerAnimator.get()) animator->speed = 1;
  // The frame the finger is lifted, before slow motion sets in: the hero waits where it is.
  if (Input::touchCount() == 0) return;
  Camera* camera = MainCamera();
  if (!camera) return;

  const Vector2 touch = Input::touchPosition();
  const Vector3 finger = camera->screenToWorld({touch.x, touch.y, 0});
  const Vector3 target{finger.x, finger.y + GameConfig::BubbleOffset, kHeroZ};
  const float dt = engine().time().frameTime();
  const Vector3 next = SmoothFollow(transform().position(), target, _velocity, SmoothTime, dt);
  transform().setPosition(Utilities::ClampToScreen(next, *camera));

  // The frame that fires adds no time, so shots are one interval plus one frame apart.
  if (_intervalTime >= GameConfig::NumBubblesInterval) {
    _intervalTime = 0;
    Fire();
  } else {
    _intervalTime += dt;
  }
}

void ArchetypePlayer::Fire() {
  if (!Bubble) {
    if (!_bubbleWarned) Log::warning("The hero \"" + object().name() + "\" has no Bubble template to fire");
    _bubbleWarned = true;
    return;
  }
  const Vector3 here = transform().position();
  const Vector3 spawn{here.x, here.y, 0};
  if (!_scatterShootOn) {
    FireBubble(spawn, {0, BubbleSpeed, 0});
    return;
  }
  _dirs.clear();
  ScatterDirs(float(_scatterShoot));
  for (int i = 0; i <= 2 * _scatterShoot && std::size_t(i) < _dirs.size(); ++i) {
    const Vector3 direction = Vector3{_dirs[std::size_t(i)], 1, 0}.normalized();
    FireBubble(spawn, direction * BubbleSpeed);
  }
}

void ArchetypePlayer::FireBubble(Vector3 at, Vector3 velocity) {
  SceneObject* bubble = engine().instantiate(Bubble, at, Quaternion::identity());
  if (!bubble) return;
  if (ArchetypeProjectile* projectile = bubble->getComponent<ArchetypeProjectile>()) {
    projectile->Initialize(_bubbleScale, velocity);
    return;
  }
  // A copy that cannot fly would only pile up under the hero.
  if (!_bubbleWarned)
    Log::warning("The Bubble template \"" + Bubble.name() + "\" of the hero has no ArchetypeProjectile");
  _bubbleWarned = true;
  engine().destroy(bubble);
}

void ArchetypePlayer::ScatterDirs(float n) {
  const float c = n + 1.f;
  for (float k = 1.f; k <= 2.f * n + 1.f; k += 1.f) {
    if (k == c) {
      _dirs.push_back(0.f);
    } else if (k < c) {
      _dirs.push_back(k / c);
    } else {
      _dirs.push_back(-(k / c - 1.f));
    }
  }
}

void ArchetypePlayer::ResetLevel() {
  _scatterShoot = 0;
  _speedShoot = 0;
  _bigShoot = 0;
  GameConfig::NumBubblesInterval = 0.5f;
  Strength = BubbleInitialStrength;
}

// Not written yet: adding the points, gaining and losing power-up levels (with the rings) and the
// level end come with the hero's hit and level-end sequences. Until then these listeners take the
// records and do nothing; their registration and removal are already what they will be.
void ArchetypePlayer::OnScoreEvent(const ScoreEvent&) {}

void ArchetypePlayer::OnSpellEvent(const SpellEvent&) {}

void ArchetypePlayer::OnDeathEvent(const GameEndEvent&) {}

BW_COMPONENT(ArchetypePlayer) {
  d.base<Behaviour>();
  d.field("SmoothTime", &ArchetypePlayer::SmoothTime).range(0, 60);
  d.field("BubbleSpeed", &ArchetypePlayer::BubbleSpeed).range(0, 1000);
  d.field("SpellStepCount", &ArchetypePlayer::SpellStepCount).range(0, 1000);
  d.field("Bubble", &ArchetypePlayer::Bubble);
  d.field("BubbleInitialStrength", &ArchetypePlayer::BubbleInitialStrength).range(0, 1000);
  d.field("BubbleStrengthIncrease", &ArchetypePlayer::BubbleStrengthIncrease).range(0, 1000);
  d.field("BubbleSpeedIncrease", &ArchetypePlayer::BubbleSpeedIncrease).range(0.01, 100);
  d.field("BubbleSizeIncrease", &ArchetypePlayer::BubbleSizeIncrease).range(0, 100);
  d.field("DieSpeed", &ArchetypePlayer::DieSpeed).range(0.01, 1000);
  d.field("BubblePopSounds", &ArchetypePlayer::BubblePopSounds);
  d.field("VillagerHitSounds", &ArchetypePlayer::VillagerHitSounds);
  d.field("UnhypnotizeSound", &ArchetypePlayer::UnhypnotizeSound);
  d.field("ObstacleSound", &ArchetypePlayer::ObstacleSound);
  d.field("DeathClip", &ArchetypePlayer::DeathClip);
  d.field("WinClip", &ArchetypePlayer::WinClip);
  d.field("Strength", &ArchetypePlayer::Strength);
  d.field("SpellsType", &ArchetypePlayer::SpellsType);
  d.field("Killed", &ArchetypePlayer::Killed);
  d.field("WonGame", &ArchetypePlayer::WonGame);
  d.field("LifeLossRunning", &ArchetypePlayer::LifeLossRunning);
  d.op("ResetLevel", &ArchetypePlayer::ResetLevel);
  d.op("ScatterDirs", &ArchetypePlayer::ScatterDirs);
}

}  // namespace bw
