#include "actors/VillagerObject.h"

#include <algorithm>
#include <string>

#include "actors/Hero.h"
#include "actors/Particles.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/ScoreEvent.h"
#include "core/SoundEvent.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

namespace bw {

namespace {

constexpr int kPictureSets = 3;
// A villager this far below the bottom edge (in screen heights) is gone for good.
constexpr float kGoneBelow = -0.5f;
// The walk-off heads far off to the side, a little up when leaving leftward, a little down
// rightward.
constexpr float kWalkAside = 500.f;
constexpr float kWalkRise = 100.f;

}  // namespace

void VillagerObject::onCreate() {
  ArchetypeMove::onCreate();
  _mainCamera = Camera::mainCamera();
  _villagerRenderer = object().component<SpriteRenderer>();
  _particleReady = object().component<Particles>() != nullptr;
  _particleSystem = object().component<ParticleSystem>();
  if (_particleReady) _particles = object().component<Particles>();
}

void VillagerObject::onFirstFrame() {
  ArchetypeMove::onFirstFrame();
  // A bubble may already have stepped the pictures of a villager spawned into its path.
  if (!_picturesChosen) {
    ChoosePictures();
    ShowFrame(0);
  }
  if (ParticleSystem* system = _particleSystem.get(); system && _particleReady) system->stop(true, true);
  if (!Spawned) GameConfig::Multiplier += 1;
}

void VillagerObject::onFrame() {
  ArchetypeMove::onFrame();
  if (_mainCamera == nullptr) _mainCamera = Camera::mainCamera();
  if (Camera* camera = _mainCamera.get())
    if (camera->worldToViewport(transform().position()).y < kGoneBelow) engine().destroy(&object());
  ParticleSystem* system = _particleSystem.get();
  if (_particleReady && !IsDestroyed && system && system->isStopped()) {
    if (Particles* particles = _particles.get()) particles->PlayParticles(true);
    SetParticleRate();
  }
}

void VillagerObject::ChoosePictures() {
  _picturesChosen = true;
  const int set = Random::range(1, kPictureSets + 1);
  _spriteFrames = engine().resources().loadSprites("Villagers/" + std::to_string(set));
  // A villager set to no hit points is freed by its first bubble; it counts as one for the
  // pictures rather than dividing by nothing.
  _frame = int(_spriteFrames.size()) / std::max(HitPoints, 1);
}

void VillagerObject::SetParticleRate() {
  const ParticleSystem* system = _particleSystem.get();
  const Particles* particles = _particles.get();
  if (!system || !particles) return;
  _rate = (system->startSize.min - particles->Smallest) / float(std::max(HitPoints, 1));
}

void VillagerObject::ShowFrame(std::size_t index) {
  SpriteRenderer* renderer = _villagerRenderer.get();
  if (_spriteFrames.empty()) {
    if (!_framesWarned) Log::warning("The villager \"" + object().name() + "\" has no pictures to show");
    _framesWarned = true;
    return;
  }
  if (renderer) renderer->sprite = _spriteFrames[std::min(index, _spriteFrames.size() - 1)];
}

void VillagerObject::onOverlapBegin(Collider& other) {
  SceneObject& bubble = other.object();
  if (IsDestroyed || !bubble.hasTag("Bubble")) return;
  Hero* hero = _playerScript.get();
  if (!hero || !IsLiveBubble(bubble)) return;
  if (!_picturesChosen) ChoosePictures();

  if (_bubblesHit < HitPoints - 1) {
    _bubblesHit += hero->Strength;
    if (_particleReady)
      if (Particles* particles = _particles.get()) particles->ParticleReduce(_rate);
    // Strong bubbles can leave the villager one step from free: the next bubble frees it.
    if (_bubblesHit >= HitPoints) return;
    const auto& sounds = hero->VillagerHitSounds;
    // A bubble stronger than one skips sounds; past the end of the list the last one plays.
    if (!sounds.empty())
      Events::instance().Raise(SoundEvent::WithClip(sounds[std::min(std::size_t(_bubblesHit), sounds.size() - 1)],
                                                    SoundEvent::SoundType::SFX, false));
    ShowFrame(std::size_t(_bubblesHit * _frame));
    return;
  }

  if (!_spriteFrames.empty()) ShowFrame(_spriteFrames.size() - 1);
  Events::instance().Raise(SoundEvent::WithClip(hero->UnhypnotizeSound, SoundEvent::SoundType::SFX, false));
  Events::instance().Raise(ScoreEvent(pointsWorth));
  startRoutine(RemoveVillager());
  IsDestroyed = true;
  GameConfig::VillagersSaved += 1;
}

Routine VillagerObject::RemoveVillager() {
  if (ParticleSystem* system = _particleSystem.get()) {
    system->clear(true);
    system->stop(true, true);
    system->emissionEnabled = false;
  }
  co_await endOfFrame();
  SpawnSpellComponent();
  const Vector3 here = transform().position();
  _toPosition = here.x > 0 ? Vector3{here.x - kWalkAside, here.y + kWalkRise, 0}
                           : Vector3{here.x + kWalkAside, here.y - kWalkRise, 0};
  Tween::stopTweens(object());
  Tween::moveTo(object(), {.to = _toPosition,
                           .time = Vector3::distance(_toPosition, here) / float(std::max(ExitSpeed, 1)),
                           .ease = Ease::Linear,
                           .onComplete = TweenCallback::bind(this, &VillagerObject::CompleteWalkOff)});
}

void VillagerObject::CompleteWalkOff() { engine().destroy(&object()); }

BW_COMPONENT(VillagerObject) {
  d.base<ArchetypeMove>();
  d.field("Spawned", &VillagerObject::Spawned);
  d.field("ExitSpeed", &VillagerObject::ExitSpeed).range(1, 1000);
}

}  // namespace bw
